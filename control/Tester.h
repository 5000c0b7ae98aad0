#pragma once
// Developer checks of single building blocks and of the self-test groups,
// printing what they see. Nothing in the engine calls them; every method
// returns true whatever happens inside.
class Tester {
 public:
  bool start(int argc, char** argv);
  bool start(char& unused);

  bool testError();
  bool testFEMAPMeshReader();
  bool testConverter();
  bool testWriter();
  bool testFEMAPReader();
  bool testStopwatch();
  bool testChecker();
  bool testOutputter();
  bool testLinkedList();
};
