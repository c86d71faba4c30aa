/*
 * Lays out the pop-up's 270 by 110 pixel top as a close-button row above two columns. The
 * constructor creates the labels and the photo without content, and the owner reaches them through
 * the accessors. The title has its own setter because it must be cut to the column's width. The
 * close button is connected to nothing here, so a click has no effect until the owner connects it.
 */
#include "CourseDesktopWidgetUpper.h"

#include "Common/RoundImgLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {
namespace {

// What the left column may take beside the photo column.
constexpr int kTitleWidth = 160;

} // namespace

CourseDesktopWidgetUpper::CourseDesktopWidgetUpper(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CourseDesktopWidgetUpper"));
    setFixedSize(270, 110);
    setAttribute(Qt::WA_DeleteOnClose);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("CourseDesktopWidgetUpper_upper14px"));
    // Plain text shows a course name that contains markup characters literally.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFixedWidth(kTitleWidth);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("CourseDesktopWidgetUpper_upper14px"));
    m_photo = new RoundImgLabel(this);
    m_photo->setFixedSize(38, 38);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("CourseDesktopWidgetUpper_upper12px"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAlignment(Qt::AlignCenter);
    m_closeBtn = new QPushButton(this);
    m_closeBtn->setObjectName(QStringLiteral("CourseDesktopWidget_closeBtn"));
    m_closeBtn->setFixedSize(20, 20);
    m_closeBtn->setCursor(Qt::PointingHandCursor);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 5, 0, 0);
    top->setSpacing(0);
    top->addStretch();
    top->addWidget(m_closeBtn);
    top->addSpacing(10);

    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(0);
    statusRow->addWidget(m_status);
    statusRow->addStretch();

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(m_title);
    left->addSpacing(10);
    left->addLayout(statusRow);
    left->addStretch();

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addSpacing(5);
    right->addWidget(m_photo, 0, Qt::AlignHCenter);
    right->addSpacing(4);
    right->addWidget(m_name, 0, Qt::AlignHCenter);
    right->addStretch();

    auto *body = new QHBoxLayout;
    // Of the 270 pixels, the margins (18 + 8), the title (160) and the end spacing (15) take 201,
    // which leaves 69 for the photo column.
    body->setContentsMargins(18, 0, 8, 0);
    body->setSpacing(0);
    body->addLayout(left);
    body->addStretch();
    body->addLayout(right);
    body->addSpacing(15);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addLayout(body);
}

// The tool tip keeps the full name, since the label holds the shortened one. The cut is made once
// per call, so a later font change needs another call.
void CourseDesktopWidgetUpper::setTitle(const QString &title)
{
    m_title->setToolTip(title);
    // Measured in the font the style sheet gives the label.
    m_title->ensurePolished();
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, kTitleWidth));
}

} // namespace LS
