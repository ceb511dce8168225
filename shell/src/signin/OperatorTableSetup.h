#pragma once
// Creation of the operator table for a database that has none: the operators of the
// older table `operator` are carried over, or else the built-in administrator is added.

namespace velmor {

class TModulo;

// Creates `aoperador` when missing and fills it; statement failures are reported by the
// database object. Returns false when the table could not be created.
bool mActualizaoperador(TModulo &db);

} // namespace velmor
