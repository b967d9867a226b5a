#include "module/report_writing.h"

namespace morvex {
namespace {

// Names are read from the file as its bytes; one that is no UTF-8 raises
// UnicodeDecodeError, as in the document.
PyRef make_names(const std::vector<std::string>& names) {
    PyRef list(PyList_New(static_cast<Py_ssize_t>(names.size())));
    if (!list) return list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        PyObject* name = PyUnicode_FromStringAndSize(names[i].data(), static_cast<Py_ssize_t>(names[i].size()));
        if (!name) return PyRef();
        // PyList_SET_ITEM takes over the reference to name, so it is not released here. Slots not
        // yet filled are null, which the list's release tolerates after an early return.
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), name);
    }
    return list;
}

PyRef make_entry(std::size_t counted, const std::vector<std::string>& shown) {
    PyRef entry(PyDict_New());
    PyRef count(PyLong_FromSize_t(counted));
    PyRef names = make_names(shown);
    if (!entry || !count || !names || PyDict_SetItemString(entry.get(), "count", count.get()) < 0 ||
        PyDict_SetItemString(entry.get(), "names", names.get()) < 0)
        return PyRef();
    return entry;
}

}  // namespace

PyRef make_report(const ReadingReport& report) {
    PyRef result(PyDict_New());
    if (!result) return result;
    for (const auto& [kind, left_out] : report.left_out) {
        PyRef entry = make_entry(left_out.count, left_out.names);
        if (!entry || PyDict_SetItemString(result.get(), kind.c_str(), entry.get()) < 0) return PyRef();
    }
    if (report.non_finite.count) {
        PyRef entry = make_entry(report.non_finite.count, report.non_finite.paths);
        if (!entry || PyDict_SetItemString(result.get(), KEPT_NON_FINITE, entry.get()) < 0) return PyRef();
    }
    return result;
}

}  // namespace morvex
