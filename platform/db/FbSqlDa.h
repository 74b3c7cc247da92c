#pragma once
// An XSQLDA with its data buffers: describes the columns or parameters of a
// prepared statement, reads fetched rows into values and writes values into
// parameters. The buffers are allocated once per preparation and reused by
// every execution and fetch.
#include "platform/db/DbFieldDefs.h"
#include "platform/db/DbValue.h"

#include <ibase.h>

#include <cstddef>
#include <memory>
#include <vector>

class TFbApi;

class TFbSqlDa {
public:
    // Handles a blob column or parameter needs.
    struct TBlobContext {
        const TFbApi& Api;
        isc_db_handle* Db;
        isc_tr_handle* Tr;
    };

    TFbSqlDa() { Resize(0); }

    XSQLDA* Get() { return reinterpret_cast<XSQLDA*>(storage_.get()); }
    void Resize(int count);                  // room for `count` variables
    int Described() { return Get()->sqld; }  // variables the statement has
    int Room() { return Get()->sqln; }

    // After a describe: the definitions, and buffers for every variable.
    // Raises on a column type the layer does not handle (arrays).
    void Setup(TDbFieldDefs& defs);

    // Appends the current row's values, one per variable.
    void ReadRow(std::vector<TDbValue>& cells, const TBlobContext& blobs);
    // Sets parameter `i` to `value`, already of the parameter's type. Texts are
    // sent from the value's own bytes, which must live until the execution.
    void WriteParam(int i, TDbValue& value, const TBlobContext& blobs);

private:
    TDbValue ReadVar(int i, const TBlobContext& blobs);

    std::unique_ptr<std::byte[]> storage_;
    std::vector<std::int64_t> data_;  // 8-byte aligned buffers of all variables
    std::vector<short> nulls_;
    std::vector<short> types_;        // described type (without the null bit) of each variable
    std::vector<short> lengths_;      // described length
    std::vector<TFieldType> fieldTypes_;
    std::vector<size_t> offsets_;     // into data_, in bytes
};
