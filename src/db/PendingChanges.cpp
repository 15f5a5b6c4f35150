#include "db/PendingChanges.h"

#include "db/DataSet.h"

namespace db {

bool HasPendingChanges(const DataSet* dataSet) {
    if (!dataSet || !dataSet->active() || dataSet->isEmpty()) return false;
    const DataSet::State state = dataSet->state();
    for (int i = 0; i < dataSet->fieldCount(); ++i) {
        const Field& f = dataSet->field(i);
        if (f.type() == FieldType::Blob) {
            if (f.modified()) return true;
        } else if (state == DataSet::State::Edit) {
            if (f.value().toString() != f.oldValue().toString()) return true;
        } else if (state == DataSet::State::Insert) {
            if (!f.isNull()) return true;
        }
    }
    return false;
}

} // namespace db
