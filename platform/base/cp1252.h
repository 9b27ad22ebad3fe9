// Windows-1252 text: conversion to and from UTF-8 and case mapping.
//
// The suite's texts are cp1252 bytes (0xB0 is the degree sign). At the
// boundary to UTF-8 (Qt, file names shown to the user) every one of the 256
// byte values converts and converts back unchanged: the five bytes that
// cp1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control
// characters U+0081 ... U+009D, as Windows maps them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The Unicode code point of one cp1252 byte.
char32_t Cp1252ToCodePoint(unsigned char byte);
// The cp1252 byte of a code point; -1 when cp1252 has no such character.
int CodePointToCp1252(char32_t cp);

std::string Cp1252ToUtf8(std::string_view cp1252);
// Characters without a cp1252 byte, and bytes that are not valid UTF-8,
// become `replacement`.
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');

bool IsValidUtf8(std::string_view bytes);
// Text for display: valid UTF-8 as it is, anything else read as cp1252.
std::string DisplayUtf8(std::string_view bytes);

// Character classes of cp1252 bytes, the same on every machine and in every
// locale. A digit is '0' to '9'. A letter is a byte whose character Unicode
// counts as a letter: the ASCII letters, 0xC0 to 0xFF except the
// multiplication and division signs (0xD7, 0xF7), ª, µ, º (0xAA, 0xB5,
// 0xBA) and the cp1252 extras ƒ, ˆ, Š, Œ, Ž, š, œ, ž, Ÿ (0x83, 0x88, 0x8A,
// 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F).
bool IsDigit1252(unsigned char c);
bool IsLetter1252(unsigned char c);

// Case mapping of cp1252 letters (ASCII, accented Latin-1 letters and
// the cp1252 extras: Š/š, Œ/œ, Ž/ž, Ÿ/ÿ), as CharUpper/CharLower do.
unsigned char ToUpper1252(unsigned char c);
unsigned char ToLower1252(unsigned char c);
void MakeUpper1252(std::string& s);
void MakeLower1252(std::string& s);
// <0, 0, >0 comparing the lower-case forms byte by byte.
int CompareNoCase1252(std::string_view a, std::string_view b);

}  // namespace plat
