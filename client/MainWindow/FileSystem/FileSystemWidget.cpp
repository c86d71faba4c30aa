#include "FileSystemWidget.h"

namespace LS {

FileSystemWidget::FileSystemWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FileSystemWidget"));
}

void FileSystemWidget::setTitle()
{
    m_titleShown = true;
}

} // namespace LS
