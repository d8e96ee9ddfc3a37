# Makes the plane version of the model definition file from the tank version, at build time:
# the hunter takes the rhino's model id 162 and the rhino the hunter's 155; no other byte changes.
#   cmake -DTANK=default.ide -DPLANE=plane.ide -P make_plane_ide.cmake

# file(READ) turns CR LF into LF, so the line ends are checked on the raw bytes and put back
# after the exchange.
file(READ "${TANK}" hex HEX)
string(REGEX REPLACE "(..)" " \\1" bytes "${hex}")
string(REGEX MATCHALL " 0d 0a" crlf "${bytes}")
string(REGEX MATCHALL " 0a" lf "${bytes}")
string(REGEX MATCHALL " 0d" cr "${bytes}")
string(REGEX MATCH " [89a-f]" high "${bytes}")
list(LENGTH crlf crlf_count)
list(LENGTH lf lf_count)
list(LENGTH cr cr_count)
if(high OR NOT crlf_count EQUAL lf_count OR NOT cr_count EQUAL lf_count)
    message(FATAL_ERROR "${TANK}: expected ASCII text with every line ending in CR LF")
endif()

file(READ "${TANK}" text)
string(LENGTH "${text}" length)
# Only a line's first field: the id, then the blanks and the model name.
string(REGEX REPLACE "\n155,([ \t]+hunter,)" "\n162,\\1" swapped "${text}")
string(REGEX REPLACE "\n162,([ \t]+rhino,)" "\n155,\\1" swapped "${swapped}")
string(REGEX MATCHALL "\n(162,[ \t]+hunter|155,[ \t]+rhino)," found "${swapped}")
list(LENGTH found count)
string(LENGTH "${swapped}" new_length)
if(NOT count EQUAL 2 OR NOT new_length EQUAL length)
    message(FATAL_ERROR "${TANK}: expected one hunter line with id 155 and one rhino line with 162")
endif()
string(ASCII 13 cr_char)
string(REPLACE "\n" "${cr_char}\n" swapped "${swapped}")
file(WRITE "${PLANE}" "${swapped}")
