#pragma once

#include <QObject>

// The program's static toolbox; never instantiated by the program itself.
class Utils : public QObject
{
    Q_OBJECT
public:
    explicit Utils(QObject *parent = nullptr);

    // Sum of the bytes (unsigned) modulo 65536; 0 for len <= 0.
    static int getCheckSum(char *data, int len);
};
