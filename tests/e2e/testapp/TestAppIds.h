// Control ids of the driver's test program.
#pragma once

enum : int {
  ID_TEST_ASK = 101,     // button: asks a Yes/No question in a message box
  ID_TEST_ANSWER = 102,  // label: shows the answer
  ID_TEST_EDIT = 103,    // edit: its text is echoed into ID_TEST_ECHO
  ID_TEST_ECHO = 104,
  ID_TEST_TREE = 105,    // tree view with a checked state picture on "Child"
  ID_TEST_HIDDEN = 106,  // a hidden, disabled button
  ID_TEST_QUIT = 107,    // button: ends the program with exit code 42
};
