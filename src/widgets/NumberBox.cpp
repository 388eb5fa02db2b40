#include "widgets/NumberBox.h"

#include <QLineEdit>
#include <QValidator>

namespace {

const char *const kProposal = "qrxProposal";

// Accepts a text of at most maxTyped characters, or the program's last proposal as it
// stands (which is never cut).
class TypedLengthValidator : public QValidator {
public:
    TypedLengthValidator(QLineEdit *box, int maxTyped) : QValidator(box), m_box(box), m_max(maxTyped) {}
    State validate(QString &input, int &) const override
    {
        return input.size() <= m_max || input == m_box->property(kProposal).toString() ? Acceptable : Invalid;
    }

private:
    QLineEdit *m_box;
    int m_max;
};

} // namespace

void limitTypedLength(QLineEdit *box, int maxTyped)
{
    box->setMaxLength(32767);
    box->setValidator(new TypedLengthValidator(box, maxTyped));
}

void proposeNumber(QLineEdit *box, const QString &number)
{
    box->setProperty(kProposal, number);
    box->setText(number);
}

void showStoredValue(QLineEdit *box, const QString &value)
{
    proposeNumber(box, value);
}
