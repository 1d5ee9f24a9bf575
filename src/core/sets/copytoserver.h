// From one machine to several: a set of this machine copied onto the server
// of this machine as a new server set (AccountSetLogic::copyToServer, in
// accountset.h), and the texts it says.
#pragma once

#include <QString>

namespace jxc {

inline const QString kCopyToServerQuestion = QStringLiteral(
    "将本机帐套的全部数据复制为数据库服务器上的一个新帐套（本机帐套保持不变），复制期间请勿在本机使用该帐套。是否继续？");
inline const QString kCopyToServerDoneText = QStringLiteral("帐套已复制到数据库服务器，本机的帐套保持不变。");
inline const QString kCopyToServerFailedText = QStringLiteral("帐套复制到数据库服务器失败，服务器上没有留下该帐套：");

} // namespace jxc
