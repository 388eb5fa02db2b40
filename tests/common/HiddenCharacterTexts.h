#pragma once
#include <QString>
#include <QTest>

// The ends of the one refusal of a text holding a control or an invisible character
// (core/HiddenCharacters.h), after "单位编号中有控制字符（制表符）" and the like.
inline const QString kControlRefusal =
    QStringLiteral("，编号、名称和号码中不允许有制表符、换行符等控制字符，请删除该字符后再试。");
inline const QString kInvisibleInCodeRefusal =
    QStringLiteral("，编号和号码中不允许有零宽空格等不可见字符，请删除该字符（可清空后重新输入）后再试。");
inline const QString kInvisibleInNameRefusal =
    QStringLiteral("，名称中不允许有零宽空格等不可见字符（表情符号和阿拉伯文、印地文等文字中需要的零宽连接符除外），"
                   "请删除该字符（可清空后重新输入）后再试。");

// The columns of a table of cases through an entry window: the box's object name, the
// table column its text is stored in, the text put into it, the message (empty: saved).
inline void addHiddenCharacterColumns()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
}
