#pragma once
// Caption texts are stored in the code page of their font's character set (ANSI 1252, Shift-JIS,
// GB 2312, Hangul, Big5, ...); manifests and listings speak UTF-8.

#include <string>

// False when the text has a character the code page cannot hold.
bool Utf8ToCodePage(const std::string& utf8, int charSet, std::string& stored);
// Bytes that are not valid in the code page come out as U+FFFD.
std::string CodePageToUtf8(const std::string& stored, int charSet);
