// Window placement under a window manager: a window's frame (its title bar
// and borders) lies inside the screen's available area.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace platform::qt {

// The client geometry nearest to client whose frame (client grown by the
// frame margins) lies inside avail: moved, then shrunk where it is larger.
QRect FitFrameInside(const QRect& client, const QMargins& frame, const QRect& avail);

// Moves (and, within its size limits, shrinks) a shown top-level window so
// that its frame lies inside its screen's available area; looked at again a
// little later, for the window manager adds the frame after the window shows.
void KeepFrameOnScreen(QWidget* window);

}  // namespace platform::qt
