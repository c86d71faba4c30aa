#pragma once

#include <QByteArray>

#include <memory>

namespace LS {

class BaseCmd;

// The JSON text of `cmd`: compact UTF-8, members of every object in ascending order of
// their names. Types and kinds without data of their own get an empty object. Never fails.
QByteArray ConvertSyncCmdToJson(const BaseCmd *cmd);

// A new record of the class that `text` names, or null when `text` is not a command.
// Missing or malformed members read as their defaults.
std::shared_ptr<BaseCmd> ConvertJsonToSyncCmd(const QByteArray &text);

} // namespace LS
