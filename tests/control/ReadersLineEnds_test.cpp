// Every text reader of the engine below the mesh routes (which the run tests
// through main) reads a file with a UTF-8 byte-order mark, with CR LF and
// with lone-CR (old Mac) line ends exactly as its plain LF form: the table
// is each reader's plain file times each way of writing it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "control/RunFingerprint.h"
#include "formats/BdfThermalMeshImporter.h"
#include "formats/ORMELPostReader.h"
#include "linalg/MatrixFiles.h"
#include "linalg/SparseSymmetricMatrix.h"
#include "post/MotorNvhCsv.h"
#include "thermal_network/NetworkSpiceParser.h"

namespace {

// What a reader made of the file, as text: equal texts, equal readings.
using Reading = std::function<std::string(const std::string& path)>;

// Seventeen significant digits tell any two different doubles apart, so equal texts mean equal
// entries. The row starts are included as well, so a matrix with the same entries split
// differently into rows gives another text.
std::string matrixText(const SparseSymmetricMatrix& m) {
  std::ostringstream out;
  out.precision(17);
  out << m.dim << ' ' << m.len;
  for (int k = 0; k < m.len; ++k) out << " (" << m.col[k] << ' ' << m.lower[k] << ')';
  for (int r : m.rowStart) out << ' ' << r;
  return out.str();
}

// An empty vector gives an empty text, which the test rejects for the plain file.
std::string valuesText(const std::vector<double>& values) {
  std::ostringstream out;
  out.precision(17);
  for (double v : values) out << v << ' ';
  return out.str();
}

// The reading of a vector file reader.
Reading vectorReading(matrixfiles::ReadResult (*read)(const char*, std::vector<double>&, std::string*)) {
  // The function pointer is captured by value, so the returned reading stays usable after this
  // call ends. A refusal becomes text beginning with "refused", the prefix by which the test
  // recognises it.
  return [read](const std::string& path) {
    std::vector<double> values;
    std::string why;
    return read(path.c_str(), values, &why) == matrixfiles::ReadResult::OK ? valuesText(values) : "refused: " + why;
  };
}

// A new reader joins the test by adding a row: its plain text must be accepted, and its reading
// must put into the text whatever a wrong line end could change.
const struct Case {
  const char* reader;
  const char* file;
  std::string plain;
  Reading reading;
} kCases[] = {
    {"MatrixMarket matrix", "m.mm",
     "%%MatrixMarket matrix coordinate real general\n% a comment\n2 2 4\n1 1 4.0\n2 1 -1.0\n1 2 -1.0\n2 2 3.0\n",
     [](const std::string& path) {
       SparseSymmetricMatrix m;
       std::string why;
       return m.readMatrixMarketData(path.c_str(), why) ? matrixText(m) : "refused: " + why;
     }},
    {"MatrixMarket vector", "v.mm", "%%MatrixMarket matrix coordinate real general\n3 1 3\n1 1 1.5\n2 1 -2\n3 1 0\n",
     vectorReading(matrixfiles::readVectorMatrixMarket)},
    {"text vector", "RHS.dat", "3\n1 1.5\n2 -2.0\n3 0.25\n", vectorReading(matrixfiles::readVectorText)},
    {"text matrix", "m.dat", "2   3\n     1        1   4.0\n     2        1  -1.0\n     1        2  -1.0\n"
                             "     2        2   3.0\n",
     [](const std::string& path) {
       SparseSymmetricMatrix m;
       // This reader gives no reason, so the bare word stands in; the prefix is still the one the
       // test looks for.
       return m.readMatrixData(path.c_str()) ? matrixText(m) : std::string("refused");
     }},
    {"force file", "forces.orm",
     "STEP    (2I5,E12.0)\n    1     1    0.000e+00\nSTRE    200(I8,3E14.0)\n       3  1.0e-02 0.0 0\n"
     "       4 9.97e-03 2.18e-04\n      -1\n",
     [](const std::string& path) {
       std::vector<io::ORMELNodeVectorBlock> blocks;
       std::string fault;
       if (!io::ORMELPostReader::readNodeVectorBlocks(path, "STRE", blocks, fault)) return "refused: " + fault;
       std::ostringstream out;
       for (const auto& b : blocks) {
         out << b.step_no << ' ' << b.sub_step_no << ' ' << b.time << ' ' << b.block_step_no << ' ' << b.header_line
             << ' ' << b.end_line << ':';
         // Line numbers are part of the reading, here and in the block's header and end lines. A
         // reader that took CR LF for two line ends, or a lone CR for none, could get the values
         // right and still differ here.
         for (const auto& r : b.rows) out << ' ' << r.node_id << ' ' << r.x << ' ' << r.y << ' ' << r.z << '@' << r.line;
       }
       return out.str();
     }},
    {"vibration-chain table", "t.csv", "step_no,dof_id,value\n1,3,2.5\n\n2,4,-1.0e-2\n",
     [](const std::string& path) {
       std::ostringstream out;
       // The plain table has a blank line between its rows. With other line ends it becomes two CR
       // LF pairs or two CRs in a row, and must still add no row and end no table early.
       const bool read = motor_nvh::readDataLines("TEST", path, 3, [&](const motor_nvh::CsvRow& row) {
         out << row.integer(0) << ',' << row.integer(1) << ',' << row.real(2) << ' ';
       });
       return read ? out.str() : std::string("refused");
     }},
    {"thermal network netlist", "network.net", "# a network\nRTH r1 n1 n2 2.0\nHEAT q1 n1 5.0\nTEMP t1 n2 20.0\n",
     [](const std::string& path) {
       config::NetworkModel model;
       std::string error;
       if (!thermal_network::NetworkSpiceParser().parseFile(path, model, error)) return "refused: " + error;
       std::ostringstream out;
       for (const auto& e : model.elements)
         out << e.type << ' ' << e.name << ' ' << e.node1 << ' ' << e.node2 << ' ' << e.value << ';';
       return out.str();
     }},
    {"run fingerprint", "modal_fingerprint", "mesh 0123abcd\nmodel 4567ef\nnumbering -\nsetting STRUCTURAL_MODAL NUM_MODES=8\nchecked yes\n",
     [](const std::string& path) {
       controller::ModelFingerprint f;
       if (!controller::readFingerprint(path.c_str(), f)) return std::string("refused");
       // The settings text comes from the end of a line, where a CR left behind would stay
       // attached to the value and make the readings differ.
       return f.mesh + ' ' + f.model + ' ' + f.numbering + ' ' + f.settings["STRUCTURAL_MODAL"] + ' ' + std::to_string(f.checked);
     }},
    {"bulk-data deck", "deck.bdf",
     "BEGIN BULK\nGRID,1,,0.0,0.0,0.0\nGRID,2,,1.0,0.0,0.0\nGRID,3,,0.0,1.0,0.0\nGRID,4,,0.0,0.0,1.0\n"
     "CTETRA,1,1,1,2,3,4\nPSOLID,1,1\nMAT4,1,20.0\nENDDATA\n",
     [](const std::string& path) {
       const io::BdfImportResult result = io::BdfThermalMeshImporter().importFile(path, io::BdfImportOptions());
       // The result must be checked before the mesh is dereferenced below, as a refused deck need
       // not have one.
       if (!result.ok) return "refused: " + result.error_message;
       std::ostringstream out;
       const fem::Mesh& mesh = *result.mesh;
       for (int i = 0; i < mesh.nodeSet->no_nodes; ++i) {
         const fem::Node& n = mesh.nodeSet->nodes[i];
         out << n.id << ' ' << n.x << ' ' << n.y << ' ' << n.z << ';';
       }
       // Only the number of volume elements is compared, not their nodes. It still shows that the
       // CTETRA line was recognised.
       out << mesh.elementSet->no_volumeElements();
       return out.str();
     }},
};

// Only "\n" is exchanged, so "a\nb" with "\r\n" becomes "a\r\nb" and a file's last line end is
// converted like the others.
std::string replaced(std::string text, const std::string& lineEnd) {
  std::string out;
  for (char c : text) out += c == '\n' ? lineEnd : std::string(1, c);
  return out;
}

// Each entry turns the plain text into the bytes to be written; the same content must come back
// whichever entry was used.
const struct Writing {
  const char* name;
  std::function<std::string(const std::string&)> write;
} kWritings[] = {
    {"byte-order mark", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
    {"CR LF", [](const std::string& t) { return replaced(t, "\r\n"); }},
    {"CR only", [](const std::string& t) { return replaced(t, "\r"); }},
    {"byte-order mark and CR only", [](const std::string& t) { return "\xEF\xBB\xBF" + replaced(t, "\r"); }},
};

TEST(ReadersLineEnds, EveryReaderReadsEveryWritingAsItsPlainFile) {
  testsupport::ScratchDir scratch;
  for (const Case& c : kCases) {
    // Each writing later replaces this file under the same name, so a path quoted in a reader's
    // text cannot make two readings differ.
    testsupport::writeFile(c.file, c.plain);
    const std::string plain = c.reading(c.file);
    // Searching from position 0 matches only a text that starts with "refused". Without this
    // check, a reader that refused every form for the same reason would give equal texts and pass.
    ASSERT_EQ(plain.rfind("refused", 0), std::string::npos) << c.reader << ": " << plain;
    ASSERT_FALSE(plain.empty()) << c.reader;
    for (const Writing& w : kWritings) {
      testsupport::writeFile(c.file, w.write(c.plain));
      EXPECT_EQ(c.reading(c.file), plain) << c.reader << " with " << w.name;
    }
  }
}

}  // namespace
