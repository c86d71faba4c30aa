/*
 * Keeps a check-all box inside the table's header by moving its container whenever the first
 * section is resized.
 */
#include "FileSystemTableHeaderView.h"

#include <QCheckBox>
#include <QHBoxLayout>

namespace LS {

FileSystemTableHeaderView::FileSystemTableHeaderView(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("FileSystemWidget_Header"));
    m_container = new QWidget(this);
    m_checkAll = new QCheckBox(m_container);
    m_checkAll->setObjectName(QStringLiteral("CommonCheckBox"));
    auto *layout = new QHBoxLayout(m_container);
    // The same 20 pixels that the delegate's checkRect leaves on the left, so the box lines up
    // with those in the rows.
    layout->setContentsMargins(20, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_checkAll);
    connect(this, &QHeaderView::sectionResized, this, &FileSystemTableHeaderView::placeCheckAll);
}

void FileSystemTableHeaderView::placeCheckAll(int section, int, int newSize)
{
    if (section != 0)
        return;
    m_container->setGeometry(sectionViewportPosition(0), 0, newSize, sizeHint().height());
}

} // namespace LS
