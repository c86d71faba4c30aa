#pragma once

#include <QObject>

namespace LS {

class HttpReply;

// Asks the service to send a verification code to a phone by text message.
class VerifyHttpHelper : public QObject
{
    Q_OBJECT
public:
    explicit VerifyHttpHelper(QObject *parent = nullptr);

    void fetchMsgCode(const QString &phone);
    // Lets the service recognise requests made by this client.
    static QString getVerifyCode(const QString &phone);

    int parseFetchMsgCodeResult(const QByteArray &body);
    int getFetchMsgRemaingSecs(const QByteArray &body);

signals:
    void fetchMsgCodeSucceed();
    void fetchMsgCodeRejected(const QString &detail);
    void fetchMsgCodeWaitAmonment(const QString &detail);
    void fetchMsgCodeNetError(int code, QString msg);

protected slots:
    void slotFetchMsgCodeResponse(LS::HttpReply *reply);
};

} // namespace LS
