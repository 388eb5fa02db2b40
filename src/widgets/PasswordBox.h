#pragma once

class QLineEdit;

// Makes box a password box that shows each typed character as "*".
void setupPasswordBox(QLineEdit *box);
