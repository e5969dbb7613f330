/*
 * Adds fields to an index in call order; a name already there leaves the list unchanged.
 */
#include "platform/jet/Index.h"

#include "platform/jet/Status.h"
#include "platform/jet/TextCompare.h"

namespace jet {

int Index::AppendField(const Field& f) {
  for (const Field& g : fields_) {
    if (SameName(g.Name(), f.Name())) return kObjectInCollection;
  }
  fields_.push_back(f);
  return kOk;
}

}  // namespace jet
