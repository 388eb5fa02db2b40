#pragma once
// showHiddenCharacterFault: an entry window's refusal of a text that holds a control or
// an invisible character.
#include "core/HiddenCharacters.h"
#include "widgets/Prompt.h"

#include <QWidget>
#include <initializer_list>
#include <utility>

// Shows the fault's message ("Qrx软件提示") and puts the focus into the box that shows
// the member at fault.
template <class Record>
void showHiddenCharacterFault(const HiddenCharacterFault<Record> &fault,
                              std::initializer_list<std::pair<QString Record::*, QWidget *>> boxes)
{
    prompts().info(fault.message);
    for (const auto &[member, box] : boxes) {
        if (member == fault.member) {
            box->setFocus();
            return;
        }
    }
}
