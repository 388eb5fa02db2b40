#pragma once
#include <QChar>
#include <QString>

// Code of one character in code page 936 (GBK): the byte value for a single-byte
// character, lead byte * 256 + trail byte for a double-byte one, as a signed 16-bit
// number (so double-byte codes are negative). A character the code page cannot
// hold counts as the single byte '?' (63).
int gbkSignedCode(QChar c);

// The upper-case pinyin initial of a Chinese character of GB2312, found from where its
// code falls among the first characters of each initial (啊 for A ... 匝 for Z; no I,
// U or V). Double-byte characters before 啊 give "0", every code from 匝 upward "Z";
// single-byte characters come back unchanged, Latin letters upper-cased.
QString PinyinInitial(QChar c);

// The goods mnemonic (FGoodsZJF): PinyinInitial of each character of the name, joined in
// order; but a joiner (U+200D, U+200C) or a variation selector whose neighbour became
// another character ("0" or a letter) is left out, as is any character a name could not
// hold where it stands: 跑步🏃‍♀️ gives PB🏃0, 厨师👨‍🍳 CS👨‍🍳. So the mnemonic holds no
// invisible character that does not shape the characters beside it.
QString goodsMnemonic(const QString &name);
// PinyinInitial of each UTF-16 unit of the name, joined in order, joiners and variation
// selectors kept wherever they stand: the mnemonic as the program built it before it
// left those out (跑步🏃‍♀️ gave PB🏃‍0️), which stored goods may still hold.
QString goodsInitials(const QString &name);

// The boundary characters and their GB2312 codes, in code order.
struct PinyinBoundary {
    char letter;
    char16_t character;
    int code; // unsigned two-byte code, e.g. 0xB0A1
};
const PinyinBoundary *pinyinBoundaries(int *count);
