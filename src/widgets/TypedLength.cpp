#include "widgets/TypedLength.h"
#include "db/Schema.h"

#include <QLineEdit>
#include <QValidator>

namespace {

const char *const kProposal = "qrxProposal";

// Whether text is what is left of before when one stretch of it is deleted.
bool deletedFrom(const QString &text, const QString &before)
{
    if (text.size() >= before.size())
        return false;
    qsizetype common = 0;
    while (common < text.size() && text.at(common) == before.at(common))
        ++common;
    return before.endsWith(QStringView(text).mid(common));
}

// Accepts a text of at most maxTyped characters, the program's last proposal as it
// stands (which is never cut), or a deletion from a longer text.
class TypedLengthValidator : public QValidator {
public:
    TypedLengthValidator(QLineEdit *box, int maxTyped) : QValidator(box), m_box(box), m_max(maxTyped)
    {
        // What the box held before an edit: the validator sees only the edited text.
        connect(box, &QLineEdit::textChanged, this, [this](const QString &text) { m_before = text; });
    }
    State validate(QString &input, int &) const override
    {
        return schema::characterCount(input) <= m_max || input == m_box->property(kProposal).toString()
                       || deletedFrom(input, m_before)
                   ? Acceptable
                   : Invalid;
    }

private:
    QLineEdit *m_box;
    int m_max;
    QString m_before;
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
