/*
 * The bar shows what UserListView tells it and reports the user's input through signals, without
 * touching the room itself. Search text is passed straight on, and a click on the switch becomes a
 * start or stop signal according to the button's new checked state. Setting the switch from code
 * changes only its look, so the caller has to start the rotation itself.
 */
#include "UserListToolBar.h"

#include "Base/LocaleText.h"
#include "Common/CustomEditBox.h"
#include "Common/Zone/RoomUser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {

namespace {

constexpr int kBarHeight = 80;
// The list is 632 pixels wide: the teacher's line keeps clear of the search field.
constexpr int kTeacherLineWidth = 400;
// The switch always rotates at this interval; no window offers another.
constexpr int kRotateSeconds = 12;

// The column takes ownership of the row. Spacing is zero because the callers add each gap
// explicitly.
QHBoxLayout *addRow(QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(0);
    column->addLayout(row);
    return row;
}

} // namespace

UserListToolBar::UserListToolBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("UserListTeacherBar"));
    setFixedHeight(kBarHeight);

    m_teacherName = new QLabel(this);
    // The name is set before SetTeacherName polishes the label, so a style rule that selects by
    // name is already in force when the text is measured.
    m_teacherName->setObjectName(QStringLiteral("UserListTeacherNameLabel"));
    // Plain text keeps a name that contains markup from being rendered as such.
    m_teacherName->setTextFormat(Qt::PlainText);
    m_search = new CustomEditBox(this);
    m_search->setFixedSize(180, 28);
    m_search->setPlaceholderText(text("IDS_SEARCH_NAME"));
    m_studentCount = new QLabel(this);
    m_studentCount->setObjectName(QStringLiteral("UserListStudentCountLabel"));
    m_carouselLabel = new QLabel(text("IDS_CAROUSEL"), this);
    m_carouselLabel->setObjectName(QStringLiteral("UserListTeacherLabel"));
    m_carouselBtn = new QPushButton(this);
    m_carouselBtn->setObjectName(QStringLiteral("UserListView_openCarouselBtn"));
    m_carouselBtn->setCheckable(true);
    m_carouselBtn->setFixedSize(42, 20);
    // Makes the layout place the button by its full 42 by 20 rectangle, whatever margins the
    // platform style would allow for.
    m_carouselBtn->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_carouselBtn->setCursor(Qt::PointingHandCursor);
    // Only the teacher's client runs the rotation; the identity shows the switch.
    m_carouselLabel->hide();
    m_carouselBtn->hide();
    SetTeacherName(text("IDS_NOT_ENTERED"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QHBoxLayout *first = addRow(column);
    first->addSpacing(20);
    first->addWidget(m_teacherName);
    first->addStretch();
    first->addWidget(m_search);
    first->addSpacing(20);
    QHBoxLayout *second = addRow(column);
    second->addSpacing(20);
    second->addWidget(m_studentCount);
    second->addStretch();
    second->addWidget(m_carouselLabel);
    second->addSpacing(10);
    second->addWidget(m_carouselBtn);
    second->addSpacing(20);
    column->addStretch();

    connect(m_search, &CustomEditBox::signal_textEdited, this,
            &UserListToolBar::signal_searchTextChanged);
    // The clicked signal comes from the user and not from setChecked, so SetInitRotateStageState
    // does not set off a second start.
    connect(m_carouselBtn, &QPushButton::clicked, this, &UserListToolBar::OnRotateStageBtnClicked);
}

void UserListToolBar::SetTeacherName(const QString &name)
{
    const QString label = text("IDS_TEACHER") + QLatin1String(": ");
    // Polishing applies the style sheet's font now; otherwise the name could be measured in one
    // font and drawn in another.
    m_teacherName->ensurePolished();
    const QFontMetrics metrics = m_teacherName->fontMetrics();
    // The name gets what the label leaves: if the label takes 70 pixels, a name longer than 330
    // ends in an ellipsis. A label wider than the line would give a negative width, which qMax
    // raises to 0.
    const int room = kTeacherLineWidth - metrics.horizontalAdvance(label);
    m_teacherName->setText(label + metrics.elidedText(name, Qt::ElideRight, qMax(0, room)));
}

void UserListToolBar::SetStudentCount(int count)
{
    // The localised text needs a %1 for arg to put the number in.
    m_studentCount->setText(text("IDS_CURRENT_COUNT_TIP").arg(count));
}

void UserListToolBar::SetInitRotateStageState(bool on, int)
{
    // The room's record only ever turns the switch on; turning it off is the teacher's.
    if (on)
        m_carouselBtn->setChecked(true);
}

void UserListToolBar::SetIdentity(uint role)
{
    // Safe to repeat with another role, since both widgets are shown or hidden each time.
    const bool teacher = IsTeacher(role);
    m_carouselLabel->setVisible(teacher);
    m_carouselBtn->setVisible(teacher);
}

void UserListToolBar::OnRotateStageBtnClicked()
{
    // A checkable button has already flipped when clicked arrives, so checked means that the user
    // has just turned the rotation on.
    if (m_carouselBtn->isChecked())
        emit signal_startRotateStage(kRotateSeconds);
    else
        emit signal_stopRotateStage();
}

} // namespace LS
