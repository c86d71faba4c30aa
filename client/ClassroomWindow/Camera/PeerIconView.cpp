/*
 * Holds a fixed-size label that is styled by object name; a rename alone leaves the old style in
 * place, so updateName also unpolishes and repolishes the label.
 */
#include "PeerIconView.h"

#include <QLabel>
#include <QStyle>

namespace LS {

PeerIconView::PeerIconView(const QSize &size, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(this))
{
    setFixedSize(size);
    m_label->setFixedSize(size);
}

void PeerIconView::setName(const QString &name)
{
    m_label->setObjectName(name);
}

void PeerIconView::updateName(const QString &name)
{
    setName(name);
    m_label->style()->unpolish(m_label);
    m_label->style()->polish(m_label);
    m_label->update();
}

QString PeerIconView::name() const
{
    return m_label->objectName();
}

} // namespace LS
