/*
 * Builds the source text of chrome errors from the running executable's name and fills in the
 * exception.
 */
#include "chrome/ChromeError.h"

#include <QCoreApplication>
#include <QFileInfo>

QString chromeErrorSource()
{
    // This name stands in while no application object exists, because applicationFilePath needs
    // one.
    QString program = QStringLiteral("qrx");
    if (QCoreApplication::instance()) {
        const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (!base.isEmpty())
            program = base;
    }
    return program + QStringLiteral(".WindowProc");
}

ChromeError::ChromeError(int code, const QString &description)
    : std::runtime_error(description.toStdString()), m_code(code), m_source(chromeErrorSource()),
      m_description(description)
{
}
