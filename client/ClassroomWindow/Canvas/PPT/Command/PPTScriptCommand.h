#pragma once

#include <QObject>

class QWebEngineView;

namespace LS {

// One move of the slide player: the script that makes it and the recognition, from the
// page's position reports, of when it is done. The slide window keeps the command current
// until it finishes and deletes it then.
class PPTScriptCommand : public QObject
{
    Q_OBJECT
public:
    explicit PPTScriptCommand(QObject *window);

    void setNeedSync(bool needSync) { m_needSync = needSync; }
    bool needSync() const { return m_needSync; }

    // Runs the script in the view's page without waiting for it.
    virtual void run(QWebEngineView *view) = 0;
    // A position report of the page while this command is current.
    virtual void setProgress(int slide, int step, bool reportProgress);

    // The script that run() sends.
    virtual QString script() const = 0;

signals:
    void finished();

private:
    bool m_needSync = true;
};

class PPTJumpToCommand : public PPTScriptCommand
{
    Q_OBJECT
public:
    PPTJumpToCommand(int slide, int step, QObject *window);

    int slide() const { return m_slide; }
    int step() const { return m_step; }

    void run(QWebEngineView *view) override;
    // Done when the page reports exactly the target.
    void setProgress(int slide, int step, bool reportProgress) override;
    QString script() const override;

private:
    int m_slide;
    int m_step;
};

class PPTNextCommand : public PPTScriptCommand
{
    Q_OBJECT
public:
    explicit PPTNextCommand(QObject *window);
    void run(QWebEngineView *view) override;
    QString script() const override;
};

class PPTPrevCommand : public PPTScriptCommand
{
    Q_OBJECT
public:
    explicit PPTPrevCommand(QObject *window);
    void run(QWebEngineView *view) override;
    QString script() const override;
};

} // namespace LS
