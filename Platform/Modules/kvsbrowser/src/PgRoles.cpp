// Server logins' roles: membership of the administrator and power-user group roles.
#include "Connection.h"

#include "PgConnection.h"

#include <kvsbrowser/KvBrowser.h>

namespace kvs::standin::kvsbrowser {
namespace {

bool RoleExists(PgConnection& db, const std::string& name, bool login) {
  Rows rows;
  return db.Run(login ? "SELECT 1 FROM pg_roles WHERE rolname = ?1 AND rolcanlogin" : "SELECT 1 FROM pg_roles WHERE rolname = ?1",
                {Value::Txt(name)}, &rows) &&
         !rows.empty();
}

// Makes the group role (quoted: its identifier) unless it exists.
bool EnsureGroup(PgConnection& db, const std::string& name, const std::string& quoted) {
  return RoleExists(db, name, false) || db.RunScript("CREATE ROLE " + quoted + " NOLOGIN");
}

}  // namespace

bool SetServerLoginRole(IConnection& server, const std::string& login, int role) {
  auto* db = dynamic_cast<PgConnection*>(&server);
  if (!db || role < KVB_ROLE_ADMIN || role > KVB_ROLE_USER || !RoleExists(*db, login, true)) return false;
  const std::string member = db->Identifier(login), admins = db->Identifier(KVB_PG_ADMIN_GROUP),
                    powerUsers = db->Identifier(KVB_PG_POWER_GROUP);
  if (member.empty() || admins.empty() || powerUsers.empty()) return false;
  // Revoking a membership the login does not hold is only a notice.
  return InTransaction(*db, [&] {
    return EnsureGroup(*db, KVB_PG_ADMIN_GROUP, admins) && EnsureGroup(*db, KVB_PG_POWER_GROUP, powerUsers) &&
           db->RunScript("REVOKE " + admins + ", " + powerUsers + " FROM " + member) &&
           (role == KVB_ROLE_USER ||
            db->RunScript("GRANT " + (role == KVB_ROLE_ADMIN ? admins : powerUsers) + " TO " + member));
  });
}

}  // namespace kvs::standin::kvsbrowser
