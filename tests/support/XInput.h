// Real keys and pointer moves on the X display a test runs on, through xdotool.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QWidget>

// Runs xdotool with the arguments given; whether it ran and succeeded.
inline bool Xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Presses and releases keys, in xdotool's names ("shift+F10", "ctrl+v", "Return").
inline bool XKeys(const QString& keys)
{
    return Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

// Types text, one key after another.
inline bool XType(const QString& text)
{
    return Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

// Moves the real pointer to a point of the screen.
inline bool XMoveTo(QPoint global)
{
    return Xdotool(
        {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

// Clicks the first button at point of widget.
inline bool XClick(QWidget* widget, QPoint point)
{
    return XMoveTo(widget->mapToGlobal(point)) &&
           Xdotool({QStringLiteral("click"), QStringLiteral("1")});
}
