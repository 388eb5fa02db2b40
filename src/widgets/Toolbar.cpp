#include "widgets/Toolbar.h"

#include <QAction>
#include <QStyle>
#include <QToolBar>

QIcon toolIcon(QStyle *style, ToolIcon icon)
{
    switch (icon) {
    case ToolIcon::None: break;
    case ToolIcon::Pick: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case ToolIcon::New: return style->standardIcon(QStyle::SP_FileIcon);
    case ToolIcon::Modify: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case ToolIcon::Delete: return style->standardIcon(QStyle::SP_TrashIcon);
    case ToolIcon::Save: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case ToolIcon::Print: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case ToolIcon::Export: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case ToolIcon::Import: return style->standardIcon(QStyle::SP_DialogOpenButton);
    case ToolIcon::Guide: return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case ToolIcon::Exit: return style->standardIcon(QStyle::SP_DialogCloseButton);
    case ToolIcon::Settle: return style->standardIcon(QStyle::SP_DialogYesButton);
    case ToolIcon::SettleAll: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case ToolIcon::Refresh: return style->standardIcon(QStyle::SP_BrowserReload);
    }
    return QIcon();
}

void setUpToolBar(QToolBar *bar)
{
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(24, 24));
}

QAction *addToolButton(QToolBar *bar, const QString &caption, const char *objectName, ToolIcon icon,
                       const QString &tip)
{
    QAction *a = bar->addAction(toolIcon(bar->style(), icon), caption);
    a->setObjectName(QLatin1String(objectName));
    if (!tip.isEmpty())
        a->setToolTip(tip);
    return a;
}
