// Made-up chat lines for the benchmarks, whose text compresses about as little as real talk does.
#pragma once

#include <QByteArray>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

// Made-up talk: 300 nicks, each with its own host, say 1 to 30 words from 20,000 made-up
// Spanish-looking words, the frequent ones far more often (a word's weight is 1/its rank, as in
// real speech). zstd keeps about a third of its text: a little more than of real talk.
class Talk {
public:
    Talk()
    {
        static const char* const syllables[] = {
            "la", "de", "que", "el", "en", "tra", "mo", "sa", "pe", "ri", "co", "ta", "ne", "vi",
            "gu", "to", "ma", "ra", "ci", "on", "es", "al", "bu", "no", "ser", "par", "cho", "lle",
            "fi", "gen", "dor", "mas", "ñu", "sol", "ba", "can", "te", "vo", "ju", "zo"};
        constexpr int count = int(std::size(syllables));
        double total = 0;
        for (int k = 0; k < 20000; ++k) {
            QByteArray word;
            for (int rest = k + 1; rest > 0; rest /= count)
                word += syllables[(rest * 7 + word.size()) % count];
            words_.push_back(word);
            total += 1.0 / (k + 1);
            weights_.push_back(total);
        }
        // The words that the first and the last draw of each run of draws can give.
        for (int first = 0; first < kDraws; first += kDrawsPerRun)
            runs_.push_back({WordAt(first), WordAt(std::min(first + kDrawsPerRun, kDraws) - 1)});
        for (int n = 0; n < 300; ++n) {
            const QByteArray nick = words_[n * 37 % 2000] + QByteArray::number(n % 7 ? n : n * 13);
            nicks_.push_back(nick);
            const QByteArray host = "~" + nick.left(6) + "@" + QByteArray::number(Next() % 250 + 1) +
                                    "." + QByteArray::number(Next() % 250 + 1) + ".dsl.example.net";
            prefixes_.push_back(':' + nick + '!' + host + " PRIVMSG #canal :");
        }
    }
    // A raw line as the server sends it, CR LF included.
    void AppendLine(QByteArray& out)
    {
        out += prefixes_[Next() % prefixes_.size()];
        AppendWords(out);
        out += "\r\n";
    }
    // A line as a channel window shows it.
    QByteArray ShownLine()
    {
        QByteArray line = '<' + nicks_[Next() % nicks_.size()] + "> ";
        AppendWords(line);
        return line;
    }

private:
    // A word is drawn as one of kDraws evenly spaced points on the words' summed weights.
    static constexpr int kDraws = 1000000;
    static constexpr int kDrawsPerRun = 256;

    // The word that draw gives: the first whose summed weight reaches the draw's point.
    int WordAt(int draw) const
    {
        return int(WordIn(draw, weights_.begin(), weights_.end()) - weights_.begin());
    }
    std::vector<double>::const_iterator WordIn(int draw, std::vector<double>::const_iterator first,
                                               std::vector<double>::const_iterator last) const
    {
        return std::lower_bound(first, last, draw / double(kDraws) * weights_.back());
    }

    void AppendWords(QByteArray& out)
    {
        const int length = 1 + int(Next() % 30);
        for (int w = 0; w < length; ++w) {
            // Draws only ever give the words between those of their run's ends, most often one
            // word alone: the search, where there is one, is over a few words, so making the
            // talk takes little of the machine the client under test runs on.
            const int draw = int(Next() % kDraws);
            const auto [low, high] = runs_[draw / kDrawsPerRun];
            const int word = low == high ? low
                                         : int(WordIn(draw, weights_.begin() + low,
                                                      weights_.begin() + high + 1) -
                                               weights_.begin());
            out += words_[word];
            if (w + 1 < length)
                out += ' ';
        }
    }

    quint64 Next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return state_ >> 33;
    }
    quint64 state_ = 12345;
    std::vector<QByteArray> words_;
    std::vector<double> weights_;
    std::vector<std::pair<int, int>> runs_;
    std::vector<QByteArray> nicks_;
    // Each nick's ":nick!host PRIVMSG #canal :".
    std::vector<QByteArray> prefixes_;
};

