/*
 * Lays out the page bar and turns its button clicks and a Return in the edit into signals. A click
 * leaves the shown page as it is until the owner calls SetCurrentPage(), and SetTotalPages() sets
 * the range the edit accepts. The two setters don't check their values against each other.
 */
#include "H5CWToolbar.h"

#include "Common/CustomLineEdit.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>

namespace LS {
namespace {

QPushButton *pageButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(24, 24);
    return button;
}

} // namespace

H5CWToolbar::H5CWToolbar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PPTToolbarView"));
    setFixedSize(190, 40);

    m_prevButton = pageButton(QStringLiteral("PPTToolbarBtnPre"), this);
    m_nextButton = pageButton(QStringLiteral("PPTToolbarBtnNext"), this);
    m_totalLabel = new QLabel(this);
    m_totalLabel->setObjectName(QStringLiteral("PPTToolbarLabel"));
    // Room for "/" and a page count of four digits.
    m_totalLabel->setFixedHeight(20);
    m_totalLabel->setMinimumWidth(25);
    m_pageEdit = new CustomLineEdit(this);
    m_pageEdit->setObjectName(QStringLiteral("PPTToolbarEdit"));
    m_pageEdit->setFixedSize(30, 24);
    m_pageEdit->setAlignment(Qt::AlignCenter);
    m_pageEdit->setAttribute(Qt::WA_MacShowFocusRect, false);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretches at both ends centre the controls: at the label's minimum width these take 24 +
    // 20 + 30 + 4 + 25 + 20 + 24 = 147 px, leaving 43 of the 190 to share.
    layout->addStretch();
    layout->addWidget(m_prevButton);
    layout->addSpacing(20);
    layout->addWidget(m_pageEdit);
    layout->addSpacing(4);
    layout->addWidget(m_totalLabel);
    layout->addSpacing(20);
    layout->addWidget(m_nextButton);
    layout->addStretch();

    // No validator until a total is known: an empty edit then reports page 0.
    m_totalLabel->setText(QStringLiteral("/0"));
    SetCurrentPage(0);

    connect(m_prevButton, &QPushButton::clicked, this, &H5CWToolbar::signal_preClicked);
    connect(m_nextButton, &QPushButton::clicked, this, &H5CWToolbar::signal_nextClicked);
    // The edit reports Return only for text its validator accepts.
    connect(m_pageEdit, &QLineEdit::returnPressed, this,
            [this] { emit signal_pageChanged(m_pageEdit->text().toInt()); });
}

void H5CWToolbar::SetTotalPages(int total)
{
    m_totalPages = total;
    m_totalLabel->setText(QStringLiteral("/") + QString::number(total));
    // QLineEdit doesn't own its validator, so the old one is deleted here instead of piling up
    // under the toolbar. With a total of 12, Return on 5 is reported, but on 0 or an empty edit it
    // isn't.
    delete m_validator;
    m_validator = new QIntValidator(1, total, this);
    m_pageEdit->setValidator(m_validator);
}

void H5CWToolbar::SetCurrentPage(int page)
{
    m_currentPage = page;
    // setText() skips the validator and doesn't raise returnPressed, so the owner can show a page
    // without signal_pageChanged coming back.
    m_pageEdit->setText(QString::number(page));
}

} // namespace LS
