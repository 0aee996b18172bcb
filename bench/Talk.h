// Made-up chat lines for the benchmarks, whose text compresses about as little as real talk does.
#pragma once

#include <QByteArray>

#include <algorithm>
#include <iterator>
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
        for (int n = 0; n < 300; ++n) {
            const QByteArray nick = words_[n * 37 % 2000] + QByteArray::number(n % 7 ? n : n * 13);
            nicks_.push_back(nick);
            hosts_.push_back("~" + nick.left(6) + "@" + QByteArray::number(Next() % 250 + 1) + "." +
                             QByteArray::number(Next() % 250 + 1) + ".dsl.example.net");
        }
    }
    // A raw line as the server sends it, CR LF included.
    void AppendLine(QByteArray& out)
    {
        const size_t who = Next() % nicks_.size();
        out += ':' + nicks_[who] + '!' + hosts_[who] + " PRIVMSG #canal :";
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
    void AppendWords(QByteArray& out)
    {
        const int length = 1 + int(Next() % 30);
        for (int w = 0; w < length; ++w) {
            const double at = (Next() % 1000000) / 1e6 * weights_.back();
            const auto word = std::lower_bound(weights_.begin(), weights_.end(), at);
            out += words_[word - weights_.begin()];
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
    std::vector<QByteArray> nicks_;
    std::vector<QByteArray> hosts_;
};

