#pragma once

#include <QObject>

namespace LS {

// Given to every hosted QML file as the context property "helper".
class QmlHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool sw READ isSoftwareRendering NOTIFY softwareRenderingChanged)

public:
    explicit QmlHelper(QObject *parent = nullptr);

    bool isSoftwareRendering() const;

signals:
    void softwareRenderingChanged();

private slots:
    void onTooltipAboutToShow();
    void onTooltipAboutToHide();
};

} // namespace LS
