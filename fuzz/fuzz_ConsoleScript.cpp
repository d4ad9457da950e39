#include "FuzzInput.h"
#include "console/core/Console.h"
#include "console/core/ConsoleValues.h"

// Runs arbitrary bytes as a console script through the line reader, the argument split and the
// value parsers, and checks the properties replies rely on: colours stay 24-bit where the
// parsers build them, and an integer the parser accepts prints back to the same value.
namespace {

class TEverything : public TMainComponent
{
  public:
    using TMainComponent::TMainComponent;
    bool Dispatch(const QString &Name, QString &Args) override
    {
        const QStringList List = SplitArguments(Args);
        for (const QString &Argument : List) {
            FuzzCheck(!Argument.isEmpty(), "an empty argument");
            if (IsInteger(Argument))
                FuzzCheck(StrToIntDef(QString::number(StrToIntDef(Argument, 0)), 1) == StrToIntDef(Argument, 0),
                          "an accepted integer does not read back");
            FuzzCheck(RGBTriple({Argument, Argument, Argument}) <= 0xFFFFFF, "an RGB triple beyond 24 bits");
            ParseColor(Argument);
            ParseBoolean(Argument);
            const int Index =
                IndexOfName(Argument, QStringLiteral("(fsBold, fsItalic, fsUnderline, fsStrikeOut, fsNone)"));
            FuzzCheck(Index >= 0 && Index < 5, "a name index outside its list");
        }
        return Name.size() % 2 == 0 ? TMainComponent::Dispatch(Name, Args) : true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QString Script = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TConsole Console;
    TEverything Object(&Console);
    Console.RegisterObject(QStringLiteral("A"), &Object);
    Console.RegisterObject(QStringLiteral("Main"), &Object);
    Console.RunScript(Script);
    for (const QString &Line : ScriptLines(Script)) {
        FuzzCheck(!Line.isEmpty() && !Line.startsWith(QLatin1String("//")), "a skipped line was kept");
        const TScriptLine Parts = SplitScriptLine(Line, QStringLiteral("Main."));
        FuzzCheck(!Parts.Arguments.contains(QLatin1Char(',')), "a comma left in the argument text");
    }
    return 0;
}
