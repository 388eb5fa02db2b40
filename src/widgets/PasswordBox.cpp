#include "widgets/PasswordBox.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace {

// The platform's password character replaced by "*".
class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

} // namespace

void setupPasswordBox(QLineEdit *box)
{
    box->setEchoMode(QLineEdit::Password);
    auto *style = new StarPasswordStyle;
    style->setParent(box);
    box->setStyle(style);
}
