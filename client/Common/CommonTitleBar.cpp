#include "CommonTitleBar.h"

#include <QHBoxLayout>
#include <QLabel>

namespace LS {
namespace {

const int kTitleBarHeight = 36;

} // namespace

CommonTitleBar::CommonTitleBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CommonTitleBar"));
    setFixedHeight(kTitleBarHeight);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("CommonTitleBarLabel"));
    // Titles name courses and files; the bar is measured before it is first shown.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
}

void CommonTitleBar::SetTitle(const QString &title)
{
    m_label->setText(title);
    m_label->adjustSize();
    // A title changed on a bar already laid out must stay centred.
    CenterLabel();
}

void CommonTitleBar::SetTitleObjectName(const QString &name)
{
    m_label->setObjectName(name);
}

void CommonTitleBar::CenterLabel()
{
    m_label->move(width() / 2 - m_label->width() / 2, height() / 2 - m_label->height() / 2);
}

void CommonTitleBar::resizeEvent(QResizeEvent *)
{
    CenterLabel();
}

} // namespace LS
