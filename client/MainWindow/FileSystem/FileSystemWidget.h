#pragma once

#include <QFrame>

namespace LS {

// The cloud-drive page. For now an empty page; the option bar, breadcrumb and
// file table come with the cloud-drive pages.
class FileSystemWidget : public QFrame
{
    Q_OBJECT
public:
    explicit FileSystemWidget(QWidget *parent = nullptr);

    // Shows the page's title, as the main window does.
    void setTitle();
    bool titleShown() const { return m_titleShown; }

private:
    bool m_titleShown = false;
};

} // namespace LS
