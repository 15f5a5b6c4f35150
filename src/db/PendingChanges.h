#pragma once

namespace db {

class DataSet;

// Whether the current record of a DataSet holds changes worth asking about before they are
// discarded: false for a missing, closed or empty DataSet; otherwise true at the first field
// that is a blob marked modified, or (other fields) whose text differs from the text of its
// old value while editing, or that holds a value while inserting.
bool HasPendingChanges(const DataSet* dataSet);

} // namespace db
