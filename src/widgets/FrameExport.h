#pragma once
#include <QString>
#include <functional>

class ProgressFrame;
class QWidget;

// A spreadsheet export shown on a window's progress frame: the window is
// disabled, the frame shows the caption and the bar while `write` writes
// the file (reporting done and total), the finished message names the file,
// then frame and window are as before. `location` names a failure in the log.
void ExportOnFrame(QWidget* window, ProgressFrame* frame, const char* location,
                   const std::function<QString(const std::function<void(int done, int total)>&)>& write);
