/*
 * Checks the legacy VTK text files made from a mesh, through io::writeMeshVtk and the calls below
 * it in io::vtk_detail. Most tests build a mesh of one element, write it, split the file into
 * lines and look up the line that follows a known keyword line. Points are numbered by their
 * position in the node array and not by node id, so the expected cells and field values depend on
 * the order of that array. Field values can come from a map, a list by id or rows read in place,
 * and the three must give the same file. The last test writes files for an outside check and is
 * skipped unless an environment variable names a directory.
 */
#include "formats/VtkUnstructuredGridWriter.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/io/Error.h"
#include "core/mesh/SecondOrderMeshConverter.h"
#include "tests/MeshBuilders.h"
#include "tests/TestSupport.h"
#include "tests/formats/ElementMeshes.h"

namespace {

using formatstest::allTypes;
using formatstest::singleElementMesh;

// Splits at newlines and drops them; the newline that ends the file does not add an empty last
// entry.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The line after the first line equal to `key`.
std::string after(const std::vector<std::string>& l, const std::string& key, int offset = 1) {
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] == key && i + offset < l.size()) return l[i + offset];
  return "<none>";
}

TEST(VtkUnstructuredGridWriter, HexahedronFileLayout) {
  testsupport::ScratchDir scratch;
  auto mesh = singleElementMesh(allTypes()[0]);
  // Give the element its nodes with ascending ids in element order.
  for (int i = 0; i < 8; ++i) mesh->nodeSet->nodes[i].id = i + 1;
  auto& e = mesh->elementSet->volumeElements[0];
  // The element now points at the nodes in array order, so its points must come out as 0 to 7.
  for (int i = 0; i < 8; ++i) e.nodes[i] = &mesh->nodeSet->nodes[i];
  ASSERT_TRUE(io::writeMeshVtk("hex.vtk", mesh.get(), nullptr));
  const auto l = lines(testsupport::readFile("hex.vtk"));
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l[0], "# vtk DataFile Version 3.0");
  // The null title passed above is replaced by a default one. An empty title is different and
  // stays empty, as the test of names and titles shows.
  EXPECT_EQ(l[1], "Velostra result");
  EXPECT_EQ(l[2], "ASCII");
  EXPECT_EQ(l[3], "DATASET UNSTRUCTURED_GRID");
  EXPECT_EQ(l[4], "POINTS 8 double");
  // The 9 is the number of integers in the cell list: the count 8 followed by eight point
  // positions.
  EXPECT_EQ(after(l, "CELLS 1 9", 0), "CELLS 1 9");
  EXPECT_EQ(after(l, "CELLS 1 9"), "8 0 1 2 3 4 5 6 7");
  // 12 is VTK's number for a hexahedron.
  EXPECT_EQ(after(l, "CELL_TYPES 1"), "12");
  // A volume element is marked with kind 3, a surface element with 2.
  EXPECT_EQ(after(l, "SCALARS element_kind int 1", 2), "3");
  EXPECT_EQ(after(l, "SCALARS property_id int 1", 2), "5");
}

TEST(VtkUnstructuredGridWriter, CellPointOrders) {
  testsupport::ScratchDir scratch;
  // Node ids are 10 + 3 k for internal node k + 1 and the node array holds
  // them in descending order, so position = count - 1 - k.
  struct Case {
    int typeIndex;
    std::vector<int> internal;  // expected internal nodes in VTK order
    int cellType;
  };
  // The cell types are VTK's wedge (13), quadratic wedge (26), pyramid (14) and quadratic
  // tetrahedron (24). In the wedge the second and third node of each triangle trade places, and in
  // the pyramid internal node 1, the tip, moves to the end.
  const std::vector<Case> cases = {
      {4, {1, 3, 2, 4, 6, 5}, 13},
      {5, {1, 3, 2, 4, 6, 5, 9, 8, 7, 12, 11, 10, 13, 15, 14}, 26},
      {8, {2, 3, 4, 5, 1}, 14},
      {7, {1, 2, 3, 4, 5, 8, 6, 7, 10, 9}, 24},
  };
  const auto types = allTypes();
  for (const Case& c : cases) {
    auto mesh = singleElementMesh(types[c.typeIndex]);
    ASSERT_TRUE(io::writeMeshVtk("cell.vtk", mesh.get(), "t"));
    const auto l = lines(testsupport::readFile("cell.vtk"));
    const int n = static_cast<int>(c.internal.size());
    std::string expected = std::to_string(n);
    // Internal nodes count from 1 here, so the position is n - k. The first case, 1 3 2 4 6 5 with
    // n = 6, gives "6 5 3 4 2 0 1".
    for (int k : c.internal) expected += " " + std::to_string(n - k);
    EXPECT_EQ(after(l, "CELLS 1 " + std::to_string(n + 1)), expected) << types[c.typeIndex].type->name;
    EXPECT_EQ(after(l, "CELL_TYPES 1"), std::to_string(c.cellType));
  }
}

TEST(VtkUnstructuredGridWriter, NodeOutsideTheMeshFailsAndNamesIt) {
  testsupport::ScratchDir scratch;
  // Ids descending as built, and ascending as a prepared mesh has them.
  for (const bool sorted : {false, true}) {
    auto mesh = singleElementMesh(allTypes()[6]);  // TETRA_N4E6
    if (sorted) mesh->nodeSet->sortNodes();
    fem::Node stray(99, 0.0, 0.0, 0.0);
    // The element now points at a node that the mesh's node set does not hold, and so there is no
    // point position to write for it.
    mesh->elementSet->volumeElements[0].nodes[2] = &stray;
    // Capturing has to start before the call, as the message goes to stderr. The test compares the
    // whole text, which names the node, the element and the file.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(io::writeMeshVtk("bad.vtk", mesh.get(), "t"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "**** Node 99 of element No. 7 is not in the mesh; bad.vtk is not written ****\n");
    // The failure must leave no file behind, so a caller cannot mistake a partial one for a
    // result.
    EXPECT_FALSE(testsupport::fileExists("bad.vtk"));
  }
}

TEST(VtkUnstructuredGridWriter, RefusesMeshesWithoutWritableCells) {
  testsupport::ScratchDir scratch;
  // This is the mesh's only element, so once it is left out no cell remains; the write then fails
  // and creates no file. A null mesh is refused in the same way.
  auto mesh = singleElementMesh(allTypes()[3]);  // HEXA_N27E54 has no VTK cell here
  EXPECT_FALSE(io::writeMeshVtk("none.vtk", mesh.get(), "t"));
  EXPECT_FALSE(testsupport::fileExists("none.vtk"));
  EXPECT_FALSE(io::writeMeshVtk("none.vtk", nullptr, "t"));
}

TEST(VtkUnstructuredGridWriter, FieldsNamesDefaultsAndTitles) {
  testsupport::ScratchDir scratch;
  auto mesh = singleElementMesh(allTypes()[6]);  // nodes 19 16 13 10 in the array
  // The parts are the name, the values by id and the default for ids without a value. Here node 16
  // alone has a value, and the other points get -1.
  io::VtkScalarData temp{"temp (K)", {{16, 2.5}}, -1.0};
  io::VtkScalarData unnamed{"", {}, 0.0};
  io::VtkVectorData u{"u", {{10, {{1.0, 2.0, 3.0}}}}, {{0.0, 0.0, 0.0}}};
  io::VtkScalarData heat{"q", {{7, 4.0}}, 0.0};
  // The last four arguments are the point scalars, point vectors, cell scalars and cell vectors.
  // Cell values are looked up by element id, here 7, and point values by node id.
  ASSERT_TRUE(io::vtk_detail::writeUnstructuredGrid("f.vtk", mesh.get(), "", {temp, unnamed}, {u},
                                                    {heat}, {}));
  const auto l = lines(testsupport::readFile("f.vtk"));
  EXPECT_EQ(l[1], "");
  // The blank and both brackets in "temp (K)" become underscores, since a blank would split the
  // name in a VTK header line. The first point is node 19, which has no value and shows the
  // default.
  EXPECT_EQ(after(l, "SCALARS temp__K_ double 1", 2), "-1.000000000000000e+00");
  EXPECT_EQ(after(l, "SCALARS temp__K_ double 1", 3), "2.500000000000000e+00");
  // A field with an empty name is written under the name "value".
  EXPECT_EQ(after(l, "SCALARS value double 1", 0), "SCALARS value double 1");
  // Node 10 is last in the array, so its vector is the fourth line after the header.
  EXPECT_EQ(after(l, "VECTORS u double", 4), "1.000000000000000e+00 2.000000000000000e+00 3.000000000000000e+00");
  EXPECT_EQ(after(l, "SCALARS q double 1", 2), "4.000000000000000e+00");
}

// Values listed by ascending id: the last entry of a repeated id, the
// default for an id not listed, whatever the order of the mesh's own ids;
// the same file as the same values in the maps.
TEST(VtkUnstructuredGridWriter, FieldsListedByIdMatchTheMaps) {
  testsupport::ScratchDir scratch;
  auto mesh = singleElementMesh(allTypes()[6]);  // nodes 19 16 13 10 in the array
  const int element = mesh->elementSet->volumeElements[0].id;
  io::VtkScalarData listed{"t", {}, -1.0};
  // Covers the special cases in one list: 13 is repeated and its last entry, 3.0, counts; 17 is
  // not in the mesh and is ignored; 16 is in the mesh but not listed and gets -1. In array order
  // 19 16 13 10 the values are 4, -1, 3, 1.
  listed.byId = {{10, 1.0}, {13, 2.0}, {13, 3.0}, {17, 9.0}, {19, 4.0}};
  io::VtkVectorData vectors{"u", {}, {{0.0, 0.0, 0.0}}};
  vectors.byId = {{10, {{1.0, 2.0, 3.0}}}, {16, {{4.0, 5.0, 6.0}}}, {16, {{7.0, 8.0, 9.0}}}};
  io::VtkScalarData cells{"q", {}, 0.0};
  // The id just below the element's own belongs to no element, so taking the nearest entry instead
  // of an exact match would write 5 and fail.
  cells.byId = {{element - 1, 5.0}, {element, 6.0}};
  ASSERT_TRUE(io::vtk_detail::writeUnstructuredGrid("listed.vtk", mesh.get(), "t", {listed}, {vectors}, {cells}, {}));
  const auto l = lines(testsupport::readFile("listed.vtk"));
  EXPECT_EQ(after(l, "SCALARS t double 1", 2), "4.000000000000000e+00");
  EXPECT_EQ(after(l, "SCALARS t double 1", 3), "-1.000000000000000e+00");
  EXPECT_EQ(after(l, "SCALARS t double 1", 4), "3.000000000000000e+00");
  EXPECT_EQ(after(l, "SCALARS t double 1", 5), "1.000000000000000e+00");
  EXPECT_EQ(after(l, "VECTORS u double", 1), "0.000000000000000e+00 0.000000000000000e+00 0.000000000000000e+00");
  EXPECT_EQ(after(l, "VECTORS u double", 2), "7.000000000000000e+00 8.000000000000000e+00 9.000000000000000e+00");
  EXPECT_EQ(after(l, "VECTORS u double", 4), "1.000000000000000e+00 2.000000000000000e+00 3.000000000000000e+00");
  EXPECT_EQ(after(l, "SCALARS q double 1", 2), "6.000000000000000e+00");

  // A map holds one value per id, so the values that count from the repeated ids are entered
  // directly: 3.0 for node 13 and 7 8 9 for node 16.
  io::VtkScalarData mapped{"t", {{10, 1.0}, {13, 3.0}, {17, 9.0}, {19, 4.0}}, -1.0};
  io::VtkVectorData mappedVectors{"u", {{10, {{1.0, 2.0, 3.0}}}, {16, {{7.0, 8.0, 9.0}}}}, {{0.0, 0.0, 0.0}}};
  io::VtkScalarData mappedCells{"q", {{element - 1, 5.0}, {element, 6.0}}, 0.0};
  ASSERT_TRUE(io::vtk_detail::writeUnstructuredGrid("mapped.vtk", mesh.get(), "t", {mapped}, {mappedVectors},
                                                    {mappedCells}, {}));
  EXPECT_EQ(testsupport::readFile("listed.vtk"), testsupport::readFile("mapped.vtk"));
}

// Fields read in place from rows of a result list (members in any order,
// other members between them) give the file the maps give.
TEST(VtkUnstructuredGridWriter, FieldsReadFromRowsMatchTheMaps) {
  testsupport::ScratchDir scratch;
  auto mesh = singleElementMesh(allTypes()[6]);  // nodes 19 16 13 10 in the array
  const int element = mesh->elementSet->volumeElements[0].id;
  struct Row {
    char tag = 0;
    double z = 0.0;
    int id = 0;
    double value = 0.0;
    double x = 0.0;
    double y = 0.0;
  };
  // The initializers follow the order of the members: tag, z, id, value, x, y. Row 'e' therefore
  // means node 16 with value 0.5 and the vector 7 8 9, and as the later of two rows for that id it
  // wins over row 'd'.
  const std::vector<Row> nodeRows = {{'a', 3.0, 10, 1.0, 1.0, 2.0}, {'b', 0.5, 13, 2.0, 0.5, 0.5},
                                     {'c', 0.5, 13, 3.0, 0.5, 0.5}, {'d', 6.0, 16, 0.5, 4.0, 5.0},
                                     {'e', 9.0, 16, 0.5, 7.0, 8.0}, {'f', 0.5, 17, 9.0, 0.5, 0.5},
                                     {'g', 0.5, 19, 4.0, 0.5, 0.5}};
  const std::vector<Row> cellRows = {{'h', 0.0, element - 1, 5.0, 0.0, 0.0}, {'i', 0.0, element, 6.0, 0.0, 0.0}};
  io::VtkScalarData rowScalars{"t", {}, -1.0};
  // The field refers to the rows and does not hold its own values, so the vector of rows must
  // outlive the write and must not be changed in between.
  rowScalars.fromRows = io::rowField(nodeRows, &Row::id, &Row::value);
  io::VtkVectorData rowVectors{"u", {}, {{0.0, 0.0, 0.0}}};
  rowVectors.fromRows = io::rowField(nodeRows, &Row::id, &Row::x, &Row::y, &Row::z);
  io::VtkScalarData rowCells{"q", {}, 0.0};
  rowCells.fromRows = io::rowField(cellRows, &Row::id, &Row::value);
  ASSERT_TRUE(io::vtk_detail::writeUnstructuredGrid("rows.vtk", mesh.get(), "t", {rowScalars}, {rowVectors},
                                                    {rowCells}, {}));

  io::VtkScalarData mapped{"t", {{10, 1.0}, {13, 3.0}, {16, 0.5}, {17, 9.0}, {19, 4.0}}, -1.0};
  io::VtkVectorData mappedVectors{
      "u",
      {{10, {{1.0, 2.0, 3.0}}}, {13, {{0.5, 0.5, 0.5}}}, {16, {{7.0, 8.0, 9.0}}}, {17, {{0.5, 0.5, 0.5}}},
       {19, {{0.5, 0.5, 0.5}}}},
      {{0.0, 0.0, 0.0}}};
  io::VtkScalarData mappedCells{"q", {{element - 1, 5.0}, {element, 6.0}}, 0.0};
  ASSERT_TRUE(io::vtk_detail::writeUnstructuredGrid("mapped.vtk", mesh.get(), "t", {mapped}, {mappedVectors},
                                                    {mappedCells}, {}));
  EXPECT_EQ(testsupport::readFile("rows.vtk"), testsupport::readFile("mapped.vtk"));
  // Equal files alone would also pass if both had lost the values, so this looks for the vector of
  // node 16 in the text itself.
  EXPECT_NE(testsupport::readFile("rows.vtk").find("7.000000000000000e+00 8.000000000000000e+00 9.000000000000000e+00"),
            std::string::npos);
}

// Checks the order of the collected cells on a mesh with one volume and one surface element,
// without writing a file.
TEST(VtkUnstructuredGridWriter, SurfaceCellsFollowVolumeCells) {
  auto mesh = singleElementMesh(allTypes()[0]);
  auto& set = *mesh->elementSet;
  fem::ElementSet both(1, 1);
  // The volume element has to be moved first, because the surface element below copies its first
  // four node pointers from the new place.
  both.volumeElements[0] = std::move(set.volumeElements[0]);
  both.surfaceElements[0].elementType = &fem::SurfaceElementType::QUAD_N4E4;
  both.surfaceElements[0].nodes.assign(both.volumeElements[0].nodes.begin(),
                                       both.volumeElements[0].nodes.begin() + 4);
  std::vector<io::vtk_detail::CellRef> cells;
  fem::Mesh m;
  // The elements point at their nodes and do not own them, so the node set is handed to the new
  // mesh along with them.
  m.setNodeSet(mesh->releaseNodeSet());
  m.setElementSet(std::make_unique<fem::ElementSet>(0, 0));
  // The new mesh starts with an empty element set and takes over the filled arrays by swapping.
  m.elementSet->volumeElements.swap(both.volumeElements);
  m.elementSet->surfaceElements.swap(both.surfaceElements);
  io::vtk_detail::collectCells(&m, cells);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].element_kind, 3);
  EXPECT_EQ(cells[1].element_kind, 2);
  // 9 is VTK's number for a quadrilateral.
  EXPECT_EQ(cells[1].cell_type, 9);
}

// Writes one file per element type into $VELOSTRA_VTK_EXPORT_DIR, with the
// element's true size in sizes.txt, for VTK's own reader to check
// (tests/formats/test_vtk_cells.py). Without the variable it does nothing.
TEST(VtkExport, EveryElementType) {
  const char* dir = std::getenv("VELOSTRA_VTK_EXPORT_DIR");
  if (dir == nullptr) GTEST_SKIP() << "VELOSTRA_VTK_EXPORT_DIR not set";
  // The directory must already exist, as opening a file stream does not create one.
  std::ofstream sizes(std::string(dir) + "/sizes.txt");
  // 17 digits are enough to read a double back exactly, so the sizes lose nothing on their way to
  // the checking script.
  sizes.precision(17);
  for (const auto& c : allTypes()) {
    auto mesh = singleElementMesh(c);
    const std::string path = std::string(dir) + "/" + c.type->name + ".vtk";
    const bool written = io::writeMeshVtk(path.c_str(), mesh.get(), c.type->name);
    // The 27-node hexahedron is the one type expected to be refused. It gets no line in sizes.txt
    // either, so each line there has a matching file.
    EXPECT_EQ(written, c.type != &fem::VolumeElementType::HEXA_N27E54) << c.type->name;
    if (written) sizes << c.type->name << " " << c.dims << " " << formatstest::mappedSize(c) << "\n";
  }
  // Whole boxes of shared-face cells, first order and converted to second
  // order: the cell volumes must add up to the box.
  using meshbuilders::Cells;
  struct BoxCase {
    const char* name;
    Cells cells;
  };
  // The cell kind given for box_pyramids is not used to build its mesh: that comes from
  // buildCubeOfPyramids, and the box dimensions do not apply to it.
  for (const BoxCase& b : {BoxCase{"box_hexahedra", Cells::Hexahedra},
                           BoxCase{"box_tetrahedra", Cells::Tetrahedra},
                           BoxCase{"box_prisms", Cells::Prisms}, BoxCase{"box_pyramids", Cells::Hexahedra}}) {
    for (int quadratic = 0; quadratic < 2; ++quadratic) {
      meshbuilders::Box box;
      box.nx = 3;
      box.ny = 2;
      box.nz = 2;
      box.lx = 0.3;
      box.ly = 0.2;
      box.lz = 0.1;
      box.cells = b.cells;
      const bool pyramids = std::string(b.name) == "box_pyramids";
      auto mesh = pyramids ? meshbuilders::buildCubeOfPyramids() : meshbuilders::buildBox(box);
      // Conversion must not change the volume: both orders are listed with the same size, and the
      // second-order file has "_quadratic" added to its name.
      if (quadratic == 1) fem::SecondOrderMeshConverter::convert(mesh.get());
      const std::string name = std::string(b.name) + (quadratic == 1 ? "_quadratic" : "");
      ASSERT_TRUE(io::writeMeshVtk((std::string(dir) + "/" + name + ".vtk").c_str(), mesh.get(), name.c_str()));
      // The columns are name, dimension and expected size. The boxes measure 0.3 * 0.2 * 0.1 =
      // 0.006, and the cube of pyramids is listed with 1.
      sizes << name << " 3 " << (pyramids ? 1.0 : box.volume()) << "\n";
    }
  }
}

}  // namespace
