#include "printing/PreviewZoom.h"
#include "printing/PreviewPane.h"

#include <QStringList>

const std::array<ZoomPreset, kZoomPresetCount> &zoomPresets()
{
    static const std::array<ZoomPreset, kZoomPresetCount> presets{{
        {"200%", PreviewPane::Percentage, 200, -1, -1},
        {"150%", PreviewPane::Percentage, 150, -1, -1},
        {"100%", PreviewPane::Percentage, 100, -1, -1},
        {"75%", PreviewPane::Percentage, 75, -1, -1},
        {"50%", PreviewPane::Percentage, 50, -1, -1},
        {"25%", PreviewPane::Percentage, 25, -1, -1},
        {"10%", PreviewPane::Percentage, 10, -1, -1},
        {"Page Width", PreviewPane::PageWidth, -1, -1, -1},
        {"Page Height", PreviewPane::PageHeight, -1, -1, -1},
        {"Whole Page", PreviewPane::WholePage, -1, -1, -1},
        {"Two Pages", PreviewPane::MultiplePages, -1, 2, 1},
        {"Three Pages", PreviewPane::MultiplePages, -1, 3, 1},
        {"Four Pages", PreviewPane::MultiplePages, -1, 2, 2},
        {"Six Pages", PreviewPane::MultiplePages, -1, 3, 2},
    }};
    return presets;
}

QStringList zoomCaptions()
{
    QStringList out;
    for (const ZoomPreset &p : zoomPresets())
        out << QString::fromLatin1(p.caption);
    return out;
}

void ApplyPreviewZoom(PreviewPane *pane, int index)
{
    if (!pane || index < 0 || index >= kZoomPresetCount)
        return;
    const ZoomPreset &p = zoomPresets()[index];
    pane->setPageViewType(p.viewType);
    if (p.percentage >= 0)
        pane->setPageViewPercentage(p.percentage);
    if (p.multiH >= 0)
        pane->setPageMultiCntH(p.multiH);
    if (p.multiV >= 0)
        pane->setPageMultiCntV(p.multiV);
}
