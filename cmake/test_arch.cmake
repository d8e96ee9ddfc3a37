# Every test of a Windows build is named and labelled for the exe it runs on: e2e_hotkeys_x64 and
# e2e_hotkeys_x86, labels x64 and x86 (native tests keep their names and are labelled native), so
# that `ctest -L x86` or `-LE x86` runs one architecture. A folder that sets VCTRAINER_WINE_TESTS
# holds tests that run under Wine: in the x86 build each runs inside the 32-bit session
# (tools/x86/enter), since these machines run no 32-bit code themselves; and the tests of one exe
# take turns (one display and one prefix each), while an x64 and an x86 test may run side by side
# (`ctest -j2`). Tests are added and referred to by their plain names through
# vctrainer_add_test() and vctrainer_set_tests_properties(), which put the suffix on, so a new
# test gets both variants. CMake's own add_test() and set_tests_properties() are left as they are;
# a test added with add_test() would get neither suffix nor label, so the configure stops there.
include_guard(GLOBAL)

if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(VCTRAINER_ARCH x64)
    else()
        set(VCTRAINER_ARCH x86)
    endif()
    set(VCTRAINER_TEST_SUFFIX _${VCTRAINER_ARCH})
else()
    set(VCTRAINER_ARCH native)
    set(VCTRAINER_TEST_SUFFIX "")
endif()

# vctrainer_add_test(NAME <plain name> COMMAND <command> [args...] [WORKING_DIRECTORY <dir>]
#                    [CONFIGURATIONS <config>...] [COMMAND_EXPAND_LISTS])
# CMake's add_test(NAME ...), with the test named and labelled for this build's exe, and in the
# x86 build run in the 32-bit session.
function(vctrainer_add_test)
    if(NOT ARGV0 STREQUAL "NAME")
        message(FATAL_ERROR
            "vctrainer_add_test(${ARGV0} ...): use vctrainer_add_test(NAME ... COMMAND ...)")
    endif()
    cmake_parse_arguments(PARSE_ARGV 0 arg "COMMAND_EXPAND_LISTS" "NAME;WORKING_DIRECTORY"
        "COMMAND;CONFIGURATIONS")
    set(command ${arg_COMMAND})
    if(VCTRAINER_ARCH STREQUAL "x86" AND VCTRAINER_WINE_TESTS)
        # CTest puts the emulator only before a command that names a target; here the session
        # comes first, so the target's path and Wine are put in by hand.
        list(GET command 0 first)
        if(TARGET ${first})
            list(REMOVE_AT command 0)
            list(PREPEND command ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${first}>)
        endif()
        list(PREPEND command ${CMAKE_SOURCE_DIR}/tools/x86/enter)
    endif()
    set(extra)
    if(arg_WORKING_DIRECTORY)
        list(APPEND extra WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
    endif()
    if(arg_CONFIGURATIONS)
        list(APPEND extra CONFIGURATIONS ${arg_CONFIGURATIONS})
    endif()
    if(arg_COMMAND_EXPAND_LISTS)
        list(APPEND extra COMMAND_EXPAND_LISTS)
    endif()
    set(name ${arg_NAME}${VCTRAINER_TEST_SUFFIX})
    add_test(NAME ${name} COMMAND ${command} ${extra})
    set_property(GLOBAL APPEND PROPERTY VCTRAINER_ADDED_TESTS ${name})
    set_property(TEST ${name} APPEND PROPERTY LABELS ${VCTRAINER_ARCH})
    # A test that hangs, or whose processes live on holding its output, fails when its time is up
    # (CTest then kills what it started and stops reading), rather than holding the run until the
    # CI's limit. The longest tests set a TIMEOUT of their own.
    set_property(TEST ${name} PROPERTY TIMEOUT 900)
    if(WIN32 AND VCTRAINER_WINE_TESTS)
        set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK wine_${VCTRAINER_ARCH})
    endif()
endfunction()

# vctrainer_set_tests_properties(<plain name>... PROPERTIES <property> <value> ...)
# set_tests_properties() for tests added by vctrainer_add_test(); each value is passed on whole,
# lists included.
function(vctrainer_set_tests_properties)
    set(names)
    set(i 0)
    while(i LESS ARGC AND NOT ARGV${i} STREQUAL "PROPERTIES")
        list(APPEND names ${ARGV${i}}${VCTRAINER_TEST_SUFFIX})
        math(EXPR i "${i} + 1")
    endwhile()
    math(EXPR i "${i} + 1")
    while(i LESS ARGC)
        math(EXPR value "${i} + 1")
        set_property(TEST ${names} PROPERTY ${ARGV${i}} "${ARGV${value}}")
        math(EXPR i "${i} + 2")
    endwhile()
endfunction()

# A test added with CMake's own add_test() has neither suffix nor label: the x64 and x86 builds
# would each add one of the same name, and `ctest -L` would run neither. The configure stops and
# names it, once every folder of this project has added its tests.
function(vctrainer_check_tests)
    get_property(added GLOBAL PROPERTY VCTRAINER_ADDED_TESTS)
    set(folders ${CMAKE_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        get_property(tests DIRECTORY ${folder} PROPERTY TESTS)
        foreach(test IN LISTS tests)
            if(NOT test IN_LIST added)
                message(SEND_ERROR "test ${test} (in ${folder}/CMakeLists.txt) was added with "
                    "add_test(): add it with vctrainer_add_test() (cmake/test_arch.cmake)")
            endif()
        endforeach()
        get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        foreach(subfolder IN LISTS subfolders)
            # GoogleTest's own folder is not ours.
            cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${subfolder} ours)
            if(ours)
                list(APPEND folders ${subfolder})
            endif()
        endforeach()
    endwhile()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vctrainer_check_tests)
