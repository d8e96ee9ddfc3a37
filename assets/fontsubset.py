"""What the scripts that make the carried faces share: GB2312's characters, the Windows names of a
renamed face, and a regular face saved as the same bytes at every run."""
import datetime


def gb2312_characters(leads):
    """The characters of GB2312 whose first byte is in leads (0xA1-0xA9: symbols; 0xB0-0xD7:
    level 1; 0xD8-0xF7: level 2), in code order."""
    chars = []
    for lead in leads:
        for trail in range(0xA1, 0xFF):
            try:
                chars.append(bytes([lead, trail]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    return "".join(chars)


def rename(font, face, version, postscript, notice, licence, modified, languages,
           mac_family=None, subfamily="Regular"):
    """Replaces the name table: the face's names (1, 2 and 4) in every language given, the rest in
    English, the copyright kept; and the family in a Macintosh record, which keeps tools that read
    only that record from seeing the old name."""
    name = font["name"]
    strings = {
        0: name.getDebugName(0),
        1: face,
        2: subfamily,
        3: face + " " + subfamily + " " + modified,
        4: face,
        5: version,
        6: postscript,
        10: notice,
        13: licence[0],
        14: licence[1],
    }
    name.names = []
    for name_id, text in strings.items():
        if not text:
            continue
        for lang in languages:
            if lang != 0x0409 and name_id not in (1, 2, 4):
                continue
            name.setName(text, name_id, 3, 1, lang)
    name.setName(mac_family or face, 1, 1, 0, 0)
    name.setName(subfamily, 2, 1, 0, 0)


def save_regular_gb2312(font, path, modified):
    """Marks the face regular (not bold or italic) and as covering GB2312, and saves it with fixed
    timestamps instead of "now", so that running a script twice gives the same bytes."""
    os2 = font["OS/2"]
    os2.usWeightClass = 400
    os2.fsSelection = (os2.fsSelection & ~0b1100001) | 0b1000000  # REGULAR, not italic or bold
    os2.ulCodePageRange1 |= 1 << 18  # GB2312
    font["head"].macStyle = 0
    stamp = int((datetime.datetime.fromisoformat(modified) - datetime.datetime(1904, 1, 1)).total_seconds())
    font["head"].created = stamp
    font["head"].modified = stamp
    font.recalcTimestamp = False
    font.save(str(path))
