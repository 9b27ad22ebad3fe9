#!/usr/bin/env python3
"""Writes the character classes of the 256 cp1252 bytes, from Python's
cp1252 codec and Unicode character classes.

One line per byte: the byte, then 1/0 for digit ('0'-'9'), letter, letter
or digit, and the upper- and lower-case bytes (the byte itself when the
character has no single-character case form in cp1252). All numbers hex.
The five bytes cp1252 leaves undefined stand for the control characters
U+0081 ... U+009D.

Command line used:
    python3 tools/cp1252_char_classes.py > tools/cp1252_char_classes.csv
"""


def char_of(byte):
    try:
        return bytes([byte]).decode("cp1252")
    except UnicodeDecodeError:
        return chr(byte)


def byte_of(text, fallback):
    if len(text) != 1:
        return fallback
    try:
        encoded = text.encode("cp1252")
    except UnicodeEncodeError:
        return fallback
    return encoded[0] if len(encoded) == 1 else fallback


def main():
    print("# command: python3 tools/cp1252_char_classes.py > tools/cp1252_char_classes.csv")
    print("# byte digit letter alnum upper lower")
    for b in range(256):
        ch = char_of(b)
        digit = ch in "0123456789"
        letter = ch.isalpha()
        print("%02x %d %d %d %02x %02x" % (b, digit, letter, digit or letter,
                                         byte_of(ch.upper(), b), byte_of(ch.lower(), b)))


if __name__ == "__main__":
    main()
