/*
 * Exercises one building block at a time and prints what comes back, for a person to compare by
 * eye, since the return value does not report success. The start that takes program arguments runs
 * the error printer and then the radiation, modal and thermal network self-tests; the one that
 * takes a character runs the mesh round trip alone. The remaining checks are reached from neither
 * start and have to be called directly. They share no state through the class: each builds what it
 * needs as locals.
 */
#include "control/Tester.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "control/SelfTestGroups.h"
#include "control/Stopwatch.h"
#include "core/config/MaterialProperty.h"
#include "core/elements/ElementType.h"
#include "core/io/Converter.h"
#include "core/io/Error.h"
#include "core/io/File.h"
#include "core/io/FreeFormattedWriter.h"
#include "core/io/Logs.h"
#include "core/io/StepFileTable.h"
#include "core/mesh/LinkedList.h"
#include "core/mesh/Mesh.h"
#include "formats/FEMAPMeshReader.h"
#include "formats/FEMAPMeshWriter.h"
#include "formats/FEMAPReader.h"
#include "linalg/StructuralModalSolver.h"
#include "thermal_network/ThermalSelfTests.h"

bool Tester::start(int, char**) {
  // No result of these calls is looked at, so the true below means only that all five returned.
  testError();
  controller::registerRadiationSelfTest();
  solver::StructuralModalSolver::runUnitTests();
  thermal_network::runThermalNetworkUnitTests();
  thermal_network::runThermalFEMHUnitTests();
  return true;
}

bool Tester::start(char&) { return testFEMAPMeshReader(); }

bool Tester::testError() {
  utility::Error::printError(0, nullptr);
  utility::Error::printError("test error\n");
  return true;
}

bool Tester::testFEMAPMeshReader() {
  fem::ElementType::initializeElementType();
  io::File input("pre_geom.neu", io::File::TEXT_FILE);
  std::unique_ptr<fem::Mesh> mesh;
  // loadMesh may throw an error number; the assignment then never happens and mesh stays null,
  // which the test below treats the same as a null returned by the reader. Exceptions of other
  // types pass through.
  try {
    io::FEMAPMeshReader reader(&input);
    mesh = reader.loadMesh();
  } catch (utility::Error::ERRORNUMBER) {
    // The reader has named the fault; there is no mesh to go on with.
  }
  // A missing or unreadable file gives no mesh: nothing to write or define.
  if (!mesh) {
    std::printf("pre_geom.neu: no mesh read\n");
    return true;
  }
  io::File output(io::kPostMeshFemapFile, io::File::TEXT_FILE);
  {
    // The inner block ends the writer before defineMesh starts and while the file it points to
    // still exists; close is called only after writeMesh has returned true.
    io::FEMAPMeshWriter writer(&output);
    if (writer.writeMesh(mesh.get())) writer.close();
  }
  mesh->defineMesh();
  return true;
}

bool Tester::testConverter() {
  int i = 0;
  io::Converter::wholeInt("100", i);
  std::printf("io::Converter::wholeInt = %d\n", i);
  io::Converter::parseInt(i, "100");
  std::printf("io::Converter::parseInt = %d\n", i);
  double d = 0.0;
  io::Converter::wholeReal("3.2e01", d);
  std::printf("io::Converter::wholeReal = %f\n", d);
  io::Converter::parseDouble(d, "3.2e01");
  std::printf("io::Converter::parseDouble = %f\n", d);
  // The widths show in the output: %10d pads 100 with seven leading spaces, and %5.2f turns 32
  // into 32.00, which fills the five places exactly.
  std::printf("io::Converter::toString = %s\n", io::Converter::toString(i, "%10d").c_str());
  std::printf("io::Converter::toString = %s\n", io::Converter::toString(d, "%5.2f").c_str());
  return true;
}

bool Tester::testWriter() {
  io::File file("testWriter", io::File::TEXT_FILE);
  io::FreeFormattedWriter writer(&file);
  writer.writeInt(20, nullptr);
  writer.writeDouble(0.5, nullptr);
  writer.writeString("tester");
  writer.writeLine();
  writer.writeLine("write line");
  file.close();
  return true;
}

bool Tester::testFEMAPReader() {
  io::File file("pre_geom.neu", io::File::TEXT_FILE);
  io::FEMAPReader reader(&file);
  reader.readVersion();
  return true;
}

bool Tester::testStopwatch() {
  Stopwatch local;
  const std::time_t now = std::time(nullptr);
  utility::Checker::writeCheck("current time is %s\n", std::ctime(&now));
  local.start(nullptr);
  utility::Checker::writeCheck("watch start!\n", nullptr);
  local.stop();
  utility::Checker::writeCheck("for 10000 is finished\n", nullptr);
  utility::Checker::writeDouble("elapsed time was: %.2f seconds\n", local.totalSeconds);
  local.start(nullptr);
  utility::Checker::writeCheck("start again!\n", nullptr);
  local.stop();
  utility::Checker::writeDouble("elapsed time was: %.2f seconds\n", local.totalSeconds);
  local.reset();
  utility::Checker::writeDouble("elapsed time was: %.2f seconds\n", local.totalSeconds);
  return true;
}

bool Tester::testChecker() {
  utility::Checker checker;
  utility::Checker::writeCheck("test checker\n", nullptr);
  return true;
}

bool Tester::testOutputter() {
  utility::Outputter outputter;
  utility::Outputter::writeOutput("test outputter\n");
  return true;
}

bool Tester::testLinkedList() {
  // The records live in one array owned here: both lists only file them and
  // release them before they are destroyed, so no record is freed by a list
  // (list A even holds each record twice after the append), and distances
  // between records are taken within one array.
  std::vector<fem::MaterialProperty> records;
  records.reserve(3);
  for (int id = 1; id <= 3; ++id) records.emplace_back(id, 0.0);
  fem::MaterialProperty* const base = records.data();
  const auto asArray = [](const LinkedList<fem::MaterialProperty>& list) {
    std::vector<fem::MaterialProperty*> items;
    for (auto* at = list.head; at != nullptr; at = at->next) items.push_back(at->item);
    return items;
  };
  LinkedList<fem::MaterialProperty> a, b;
  // Record k has id k + 1. With each insertion going to the head, the list reads ids 3, 2, 1 and
  // the pointer differences from its first item print as 0, -1, -2.
  for (int k : {0, 1, 2}) a.insertAtFirst(&base[k]);
  std::vector<fem::MaterialProperty*> items = asArray(a);
  for (size_t i = 0; i < items.size(); ++i) {
    std::printf("id= %d in list\n", items[i]->id);
    std::printf("marray[%lld] - *marray= %lld\n", static_cast<long long>(i),
                static_cast<long long>(items[i] - items[0]));
  }
  for (int k : {1, 2, 0}) b.insertAtFirst(&base[k]);
  // Walks b while adding to a, so the list being walked does not change. With insertion at the
  // head, b reads ids 1, 3, 2 and a becomes 2, 3, 1, 3, 2, 1.
  for (auto* at = b.head; at != nullptr; at = at->next) a.insertAtFirst(at->item);
  {
    auto* at = a.head;
    for (int i = 0; i < a.count && at != nullptr; ++i, at = at->next) std::printf("id= %d in list\n", at->item->id);
  }
  items = asArray(a);
  for (size_t i = 0; i < items.size(); ++i) {
    std::printf("id= %d in list\n", items[i]->id);
    std::printf("marray[%d] - *marray= %d\n", static_cast<int>(i), static_cast<int>(items[i] - items[0]));
  }
  if (a.head != nullptr && a.head->next != nullptr) a.remove(a.head->next->item);
  // items was filled before the removal, so this prints all six earlier entries; the records
  // themselves still live in the vector.
  for (fem::MaterialProperty* item : items) std::printf("id= %d in list\n", item->id);
  a.releaseAll();
  b.releaseAll();
  return true;
}
