#pragma once
#include "widgets/Theme.h"

#include <QColor>
#include <QMargins>
#include <QPoint>
#include <QSize>

class QWidget;
class cNeoCaption;

// The two kinds of skinned windows: the main window has a sizing border and
// the close and minimise buttons; every other window a fixed border and the
// close button alone.
enum class SkinKind { Dialog, Main };

// The skin's frame: 49 pixels at the top (the caption), 10 on the other sides.
constexpr QMargins kSkinFrame{10, 49, 10, 10};
// A skinned window's outer size for a client area of the given size.
constexpr QSize skinnedSize(QSize client)
{
    return QSize(client.width() + kSkinFrame.left() + kSkinFrame.right(),
                 client.height() + kSkinFrame.top() + kSkinFrame.bottom());
}

// The skin's colours (from the theme).
namespace SkinColors = theme::skin;

// Switches the skinned caption and frame on or off for the windows set up
// from now on (off until switched on).
void setSkinEnabled(bool on);
bool skinEnabled();

// Gives a window the program's look: the caption font "宋体" 9 points and the
// grey background, and, while the skin is switched on, the skinned caption
// and frame (applySkin). Returns the frame margins the window's client area
// lies inside: kSkinFrame when skinned, none otherwise. Call it in the
// constructor, after any setWindowFlags and before the window is shown.
QMargins SetupFormCaption(QWidget *window, SkinKind kind = SkinKind::Dialog);

// The skinned caption and frame, whatever the switch says: the window becomes
// frameless, its contents margins become the frame (kSkinFrame), its caption
// and frame are painted from the skin's strips, and its menu bar (a QMenuBar
// child) moves into the caption. The window owns the caption object, which
// ends with the window; a second call keeps one skin.
cNeoCaption *applySkin(QWidget *window, SkinKind kind = SkinKind::Dialog);
// The frame margins of a window: kSkinFrame while it is skinned, none otherwise.
QMargins frameMarginsOf(const QWidget *window);
// A window's outer size for a client area of the given size: the frame
// margins added while the window is skinned.
QSize outerSizeFor(const QWidget *window, QSize client);
// For a window whose children are placed by absolute geometry in client
// coordinates (0, 0 = the client area's top-left corner): moves its direct
// child widgets that no layout manages (its menu bar and child windows
// excepted) by the frame's top-left corner. Once per window (a second call
// does nothing); nothing while the window is not skinned. Call it after the
// children are placed, and size the window with outerSizeFor.
void shiftIntoClientArea(QWidget *window);

// Takes the skin off (a hidden window gets its own frame back; a shown one
// keeps its look until it is hidden). Harmless when not skinned, and twice.
void removeSkin(QWidget *window);
// The window's caption object, or nullptr.
cNeoCaption *skinOf(const QWidget *window);
