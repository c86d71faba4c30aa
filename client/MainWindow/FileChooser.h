#pragma once

class QFileDialog;
class QWidget;

namespace LS {

// A window-modal dialog, deleted on close, that chooses existing files. It opens in the folder
// of the last upload, else the documents folder, else the home folder (the first that exists),
// with no file name filled in.
QFileDialog *createFileChooser(QWidget *parent);

} // namespace LS
