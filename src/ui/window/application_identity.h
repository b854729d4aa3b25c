#pragma once
// What the desktop knows the program by: its title, its icon (compiled in, every window
// shows it) and the desktop entry its windows belong to (task bars take name and icon from
// there).

class QApplication;

void SetApplicationIdentity(QApplication& app);
