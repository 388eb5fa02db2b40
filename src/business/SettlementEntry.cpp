#include "business/BusinessWindows.h"
#include "business/FrmJzDetail.h"
#include "widgets/Prompt.h"

bool openSettlement(QWidget *owner, const QString &corpCode, const QString &corpName)
{
    FrmJzDetail window(corpCode, corpName, owner);
    if (!window.loadError().isEmpty()) {
        prompts().error(window.loadError());
        return false;
    }
    window.exec();
    return window.saved();
}
