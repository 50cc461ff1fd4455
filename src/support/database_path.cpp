/*
 * Members are initialised in declaration order, so shown is made from named and not from the
 * moved-out parameter.
 */
#include "support/database_path.h"

#include <utility>

#include "base/base.h"

namespace gambix {

DatabasePath::DatabasePath(std::string path)
    : opened(path), named(std::move(path)), shown(toUpper(named)) {}

DatabasePath::DatabasePath(std::string openedPath, std::string namedPath)
    : opened(std::move(openedPath)), named(std::move(namedPath)), shown(toUpper(named)) {}

}  // namespace gambix
