#pragma once
#include <QString>
#include <array>

class PreviewPane;

// The fourteen zoom presets of the print preview, by zoom-list index. -1 marks a
// setting the preset leaves as an earlier preset left it.
struct ZoomPreset {
    const char *caption; // the zoom list's entry
    int viewType;        // PreviewPane::ViewType
    int percentage;
    int multiH;
    int multiV;
};
constexpr int kZoomPresetCount = 14;
const std::array<ZoomPreset, kZoomPresetCount> &zoomPresets();
// The captions in index order: "200%" ... "Six Pages".
QStringList zoomCaptions();

// Sets a pane's view from a zoom-list index, one setting at a time in the order
// view type, percentage, pages across, pages down. An index outside 0 to 13
// changes nothing.
void ApplyPreviewZoom(PreviewPane *pane, int index);
