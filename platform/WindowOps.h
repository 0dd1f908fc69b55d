// Window and z-order operations on top-level windows and controls.
#pragma once

class QWidget;

namespace platform
{

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

void BringToFront(QWidget* widget); // top of its siblings
void ShowInFront(QWidget* widget);  // shown, and at the top of its siblings
void SendToBack(QWidget* widget);   // bottom of its siblings

WindowState GetWindowState(const QWidget* window);
void SetWindowState(QWidget* window, WindowState state);

// Keeps the window above ordinary windows (or not). A visible window stays visible.
void SetTopmost(QWidget* window, bool topmost);
bool IsTopmost(const QWidget* window);
// alpha 0..255; 255 is opaque.
void SetOpacity(QWidget* window, int alpha);
// SetOpacity on NT 5 (Windows 2000, XP) only, where the side windows were see-through;
// elsewhere they stay opaque.
void SetOpacityOnNt5(QWidget* window, int alpha);
// Places window centred over owner (by frame geometry).
void CenterOver(QWidget* window, const QWidget* owner);

} // namespace platform
