"""Reads and writes the program's scrambled settings file (HoardlySettings.stm) from tests.

The file is UTF-16 LE text with the FF FE mark, "[Section]" and "key=value" lines ended by CR LF, passed
through the data-file scrambler. Written here independently of the C++ code, so a change of either side's
format fails the end-to-end tests.

    write_settings(path, {"General Settings": {"MinimizeX": "1"}})
    read_settings(path)["Application Position"]["Width"]   # -> "1000"
"""

MULTIPLIER, ADDEND, START = 40503, 13849, 0x7E31


def _scramble(data, decode):
    state, out = START, bytearray()
    for byte in data:
        plain = byte ^ (state >> 8) if decode else byte
        out.append(byte ^ (state >> 8) if not decode else plain)
        state = (((plain + (state & 0xFF)) & 0xFF) * MULTIPLIER + ADDEND) & 0xFFFF
    return bytes(out)


def write_settings(path, sections):
    """Writes a whole settings file from {section: {key: value}} (values are strings)."""
    lines = []
    for section, entries in sections.items():
        lines.append(f"[{section}]")
        lines += [f"{key}={value}" for key, value in entries.items()]
        lines.append("")
    text = "".join(line + "\r\n" for line in lines)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(_scramble(b"\xff\xfe" + text.encode("utf-16-le"), decode=False))


def read_settings(path):
    """{section: {key: value}} of a settings file; keys keep their spelling."""
    plain = _scramble(path.read_bytes(), decode=True)
    if not plain.startswith(b"\xff\xfe"):
        raise ValueError("not a settings file (no byte-order mark after unscrambling)")
    sections, current = {}, None
    for line in plain[2:].decode("utf-16-le").split("\r\n"):
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1].strip(), {})
        elif line and current is not None and not line.startswith(";"):
            key, _, value = line.partition("=")
            current[key.strip()] = value.strip()
    return sections
